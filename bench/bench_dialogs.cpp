// Opening the configuration, advanced and manual insertion dialogs: the models alone, and the
// whole opening as the operator waits for it (model, widgets, shown and laid out), offscreen.
// Target: under 100 ms each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "BenchFolder.h"
#include "app/ConfigAdvancedDialogModel.h"
#include "app/ConfigDialogModel.h"
#include "base/SettingsCatalogue.h"
#include "boxes/IpicoBox.h"
#include "detections/InsertTimeDialog.h"
#include "gui/dialogs/ConfigAdvancedDialog.h"
#include "gui/dialogs/ConfigDialog.h"
#include "gui/dialogs/InsertTimeDialog.h"
#include "support/ScriptedPrompts.h"

namespace {

struct CFixture {
  CFixture() {
    AppSettings().GTSenseExportFile.Set(folder.path + "/Lumetra.zid");
    box.SetParameters("31", "127.0.0.1", 10000);
  }
  CBenchFolder folder;
  CScriptedPrompts prompts;
  CIpicoBox box;
  QWidget parent;
};

// Widgets want the application object first; it is made on first use and kept to the end.
void MakeApplication() {
  static int argc = 1;
  static char name[] = "bench_dialogs";
  static char* argv[] = {name, nullptr};
  static const QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

CFixture& Fixture() {
  MakeApplication();
  static CFixture fixture;
  return fixture;
}

// Shows the dialog and lets it lay itself out and paint once, then closes it.
void ShowOnce(QDialog& dialog) {
  dialog.show();
  QApplication::processEvents();
  benchmark::DoNotOptimize(dialog.grab());
  dialog.hide();
}

void BM_ConfigModelOpen(benchmark::State& state) {
  CFixture& f = Fixture();
  for (auto _ : state) {
    CConfigDialogModel model(f.prompts);
    model.Open(f.box);
    benchmark::DoNotOptimize(model.directPortText);
  }
}
BENCHMARK(BM_ConfigModelOpen)->Unit(benchmark::kMicrosecond);

void BM_InsertModelOpen(benchmark::State& state) {
  CFixture& f = Fixture();
  for (auto _ : state) {
    CInsertTimeDialogModel model(f.prompts, {"31"});
    model.Open();
    benchmark::DoNotOptimize(model.timeText);
  }
}
BENCHMARK(BM_InsertModelOpen)->Unit(benchmark::kMicrosecond);

void BM_ConfigDialogOpen(benchmark::State& state) {
  CFixture& f = Fixture();
  for (auto _ : state) {
    auto model = std::make_unique<CConfigDialogModel>(f.prompts);
    model->Open(f.box);
    CConfigDialog dialog(std::move(model), f.prompts, &f.parent);
    ShowOnce(dialog);
  }
}
BENCHMARK(BM_ConfigDialogOpen)->Unit(benchmark::kMillisecond);

void BM_AdvancedDialogOpen(benchmark::State& state) {
  CFixture& f = Fixture();
  for (auto _ : state) {
    auto model = std::make_unique<CConfigAdvancedDialogModel>(f.prompts);
    model->Open();
    CConfigAdvancedDialog dialog(std::move(model), &f.parent);
    ShowOnce(dialog);
  }
}
BENCHMARK(BM_AdvancedDialogOpen)->Unit(benchmark::kMillisecond);

void BM_InsertDialogOpen(benchmark::State& state) {
  CFixture& f = Fixture();
  for (auto _ : state) {
    auto model =
        std::make_unique<CInsertTimeDialogModel>(f.prompts, std::vector<std::string>{"31"});
    model->Open();
    CInsertTimeDialog dialog(std::move(model), &f.parent);
    ShowOnce(dialog);
  }
}
BENCHMARK(BM_InsertDialogOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
