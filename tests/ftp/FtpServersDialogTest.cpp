/*
 * Tests CFtpServersDialogModel, the logic behind a dialog that edits a list of FTP servers. The
 * file stores one server per CRLF line as tab-separated label, site, user, password and folder.
 * The model is built on scripted prompts and a file path. Open loads the rows sorted by label
 * regardless of case and ticks the given labels. ToggleForm switches between a compact and a wide
 * form. Add or Modify enter edit mode, and ValidateEdit checks, trims and stores the typed fields.
 * Ok returns the ticked labels and rewrites the file, or gives no value while it is disabled;
 * Cancel writes nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ftp/FtpServersDialogModel.h"
#include "support/LanguageScope.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

using C = EFtpServersControl;
using F = EFtpServerField;

class FtpServersDialogTest : public testing::Test {
 protected:
  // The file starts out of order and in mixed case, so the sort is tested. Zulu and Charlie end
  // with an empty folder field after their last tab.
  void SetUp() override {
    WriteWholeFile(m_path,
                   "Zulu\tz.example.org\tzu\tzp\t\r\n"
                   "alpha\ta.example.org\tau\tap\t/in\r\n"
                   "Bravo\tb.example.org:2121\tbu\tbp\tout\r\n"
                   "Charlie\tc.example.org\tcu\tcp\t\r\n");
  }

  // Labels and Ticks read the rows in display order, which is the order that row indexes such as
  // SelectRow's refer to.
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const CFtpServerRow& row : m_model.Rows()) labels.push_back(row.server.label);
    return labels;
  }
  std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    for (const CFtpServerRow& row : m_model.Rows()) ticks.push_back(row.ticked);
    return ticks;
  }
  // Indexes shift as rows are sorted, added or removed, so RowOf looks a label up each time; it
  // returns -1 when the label is absent.
  int RowOf(const std::string& label) const {
    const auto labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] == label) return static_cast<int>(i);
    }
    return -1;
  }
  // Type fills the five edits in the order label, site, user, password, folder.
  void Type(const std::string& label, const std::string& site, const std::string& user,
            const std::string& password, const std::string& directory) {
    m_model.SetEdit(F::kLabel, label);
    m_model.SetEdit(F::kSite, site);
    m_model.SetEdit(F::kUser, user);
    m_model.SetEdit(F::kPassword, password);
    m_model.SetEdit(F::kDirectory, directory);
  }

  CTempDir m_dir;
  std::string m_path = m_dir.File("FtpServers.dat");
  CScriptedPrompts m_prompts;
  // m_model is declared after m_prompts and m_path, so both exist when it is built from them.
  CFtpServersDialogModel m_model{m_prompts, m_path};
};

TEST_F(FtpServersDialogTest, OpensSortedByLabelWithTheGivenLabelsTickedInCompactForm) {
  // "Ghost" has no row and is ignored. The ticks follow the sorted rows: Bravo at index 1 and Zulu
  // at index 3.
  m_model.Open({"Zulu", "Bravo", "Ghost"});
  EXPECT_EQ(Labels(), (std::vector<std::string>{"alpha", "Bravo", "Charlie", "Zulu"}));
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false, true}));
  // With no selection and the compact form, only the list, the toggle, Ok and Cancel are shown.
  // The toggle reads ">>" in the compact form and "<<" in the wide form.
  EXPECT_EQ(m_model.SelectedRow(), -1);
  EXPECT_FALSE(m_model.IsWide());
  EXPECT_STREQ(m_model.ToggleFormText(), ">>");
  for (const C shown : {C::kList, C::kToggleForm, C::kOk, C::kCancel}) {
    EXPECT_TRUE(m_model.IsShown(shown));
  }
  for (const C hidden :
       {C::kAdd, C::kRemove, C::kModify, C::kEdits, C::kValidateEdit, C::kCancelEdit}) {
    EXPECT_FALSE(m_model.IsShown(hidden));
  }
  m_model.ToggleForm();
  EXPECT_TRUE(m_model.IsWide());
  EXPECT_STREQ(m_model.ToggleFormText(), "<<");
  EXPECT_TRUE(m_model.IsShown(C::kAdd));
  EXPECT_TRUE(m_model.IsShown(C::kEdits));
  m_model.ToggleForm();
  EXPECT_FALSE(m_model.IsShown(C::kAdd));
  EXPECT_TRUE(m_prompts.messages.empty());
}

// A missing file is not an error: there is no message and no rows, so "Zulu" ticks nothing. Ok
// then writes an empty file and returns an empty list.
TEST_F(FtpServersDialogTest, MissingFileOpensEmptyWithoutMessageAndOkCreatesIt) {
  CFtpServersDialogModel model(m_prompts, m_dir.File("none.dat"));
  model.Open({"Zulu"});
  EXPECT_TRUE(model.Rows().empty());
  const auto labels = model.Ok();
  ASSERT_TRUE(labels.has_value());
  EXPECT_TRUE(labels->empty());
  EXPECT_EQ(ReadWholeFile(m_dir.File("none.dat")), "");
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(FtpServersDialogTest, SelectionShowsTheRowInTheEditsAndNoSelectionEmptiesThem) {
  m_model.Open({});
  // Selecting a row copies its five fields into the edits.
  m_model.SelectRow(RowOf("Bravo"));
  EXPECT_EQ(m_model.Edit(F::kLabel), "Bravo");
  EXPECT_EQ(m_model.Edit(F::kSite), "b.example.org:2121");
  EXPECT_EQ(m_model.Edit(F::kUser), "bu");
  EXPECT_EQ(m_model.Edit(F::kPassword), "bp");
  EXPECT_EQ(m_model.Edit(F::kDirectory), "out");
  m_model.SetEdit(F::kLabel, "typed");  // the edits only display outside edit mode
  EXPECT_EQ(m_model.Edit(F::kLabel), "Bravo");
  // Selecting -1 clears the selection and empties every edit.
  m_model.SelectRow(-1);
  EXPECT_EQ(m_model.SelectedRow(), -1);
  EXPECT_EQ(m_model.Edit(F::kLabel), "");
  EXPECT_EQ(m_model.Edit(F::kDirectory), "");
}

TEST_F(FtpServersDialogTest, EnabledStatesFollowEditModeAndSelection) {
  m_model.Open({});
  m_model.ToggleForm();
  // Outside edit mode, the browsing controls are enabled and the editing controls are disabled.
  // Edit mode reverses this.
  const std::vector<C> browsing = {C::kList, C::kToggleForm, C::kAdd, C::kOk, C::kCancel};
  const std::vector<C> editing = {C::kEdits, C::kValidateEdit, C::kCancelEdit};
  for (const C c : browsing) EXPECT_TRUE(m_model.IsEnabled(c));
  for (const C c : editing) EXPECT_FALSE(m_model.IsEnabled(c));
  // Remove and Modify stay disabled until a row is selected.
  EXPECT_FALSE(m_model.IsEnabled(C::kRemove));
  EXPECT_FALSE(m_model.IsEnabled(C::kModify));
  EXPECT_EQ(m_model.DefaultButton(), EFtpServersDefaultButton::kOk);

  m_model.SelectRow(0);
  EXPECT_TRUE(m_model.IsEnabled(C::kRemove));
  EXPECT_TRUE(m_model.IsEnabled(C::kModify));

  // Modify enters edit mode, makes Validate the default button and requests focus on the label
  // with its text selected.
  m_model.Modify();
  ASSERT_TRUE(m_model.InEditMode());
  for (const C c : browsing) EXPECT_FALSE(m_model.IsEnabled(c));
  for (const C c : {C::kRemove, C::kModify}) EXPECT_FALSE(m_model.IsEnabled(c));
  for (const C c : editing) EXPECT_TRUE(m_model.IsEnabled(c));
  EXPECT_EQ(m_model.DefaultButton(), EFtpServersDefaultButton::kValidateEdit);
  const auto focus = m_model.TakeFocusRequest();
  ASSERT_TRUE(focus.has_value());
  EXPECT_EQ(focus->field, F::kLabel);
  EXPECT_TRUE(focus->selectAll);

  // Disabled controls do nothing.
  m_model.ToggleForm();
  EXPECT_TRUE(m_model.IsWide());
  // Ok is disabled in edit mode, so it returns no value and nothing is saved.
  EXPECT_FALSE(m_model.Ok().has_value());
}

TEST_F(FtpServersDialogTest, AddStoresTheTrimmedServerInItsSortedPlaceAndSelectsIt) {
  m_model.Open({"Bravo"});
  m_model.ToggleForm();
  m_model.SelectRow(RowOf("Charlie"));
  // Add clears the selection and the edits even though Charlie was selected.
  m_model.Add();
  EXPECT_TRUE(m_model.InEditMode());
  EXPECT_EQ(m_model.SelectedRow(), -1);
  EXPECT_EQ(m_model.Edit(F::kLabel), "");
  EXPECT_EQ(m_model.Edit(F::kSite), "");

  // Every field is trimmed of blanks and tabs. The inner blank of "d pw" stays, and a folder made
  // only of blanks becomes empty, which is allowed.
  Type("  Delta \t", " d.example.org:21 ", " du ", " d pw ", "  ");
  ASSERT_TRUE(m_model.ValidateEdit());
  EXPECT_TRUE(m_prompts.messages.empty());
  EXPECT_FALSE(m_model.InEditMode());
  EXPECT_EQ(m_model.DefaultButton(), EFtpServersDefaultButton::kOk);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"alpha", "Bravo", "Charlie", "Delta", "Zulu"}));
  // The new row starts unticked. Ticks stay with their rows when Delta is inserted at index 3.
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false, false, false}));
  // After validation the new row is selected and the edits show its stored, trimmed values.
  EXPECT_EQ(m_model.SelectedRow(), RowOf("Delta"));
  const CFtpServer& added = m_model.Rows()[3].server;
  EXPECT_EQ(added.site, "d.example.org:21");
  EXPECT_EQ(added.user, "du");
  EXPECT_EQ(added.password, "d pw");
  EXPECT_EQ(added.directory, "");
  EXPECT_EQ(m_model.Edit(F::kLabel), "Delta");
}

struct EmptyFieldCase {
  const char* name;
  std::vector<std::string> typed;  // label, site, user, password, directory
  const char* english;
  const char* french;
  EFtpServerField focus;
};

class FtpServersEmptyFieldTest : public FtpServersDialogTest,
                                 public testing::WithParamInterface<EmptyFieldCase> {};

// Checked in the order label, user, password, site: the first empty one is named.
TEST_P(FtpServersEmptyFieldTest, NamesTheFirstEmptyFieldAndStaysInEditMode) {
  // Each case runs in English, then in French. Messages are cleared and Open reloads the file, so
  // each pass starts from the four stored rows.
  for (const bool french : {false, true}) {
    CLanguageScope language(french);
    m_prompts.messages.clear();
    m_model.Open({});
    m_model.ToggleForm();
    m_model.Add();
    const auto& t = GetParam().typed;
    Type(t[0], t[1], t[2], t[3], t[4]);
    m_model.TakeFocusRequest();
    EXPECT_FALSE(m_model.ValidateEdit());
    EXPECT_EQ(m_prompts.messages,
              std::vector<std::string>{french ? GetParam().french : GetParam().english});
    EXPECT_TRUE(m_model.InEditMode());
    // A failed validation stores nothing: there are still four rows.
    EXPECT_EQ(m_model.Rows().size(), 4u);
    const auto focus = m_model.TakeFocusRequest();
    ASSERT_TRUE(focus.has_value());
    EXPECT_EQ(focus->field, GetParam().focus);
  }
}

// A field of blanks counts as empty. User and password are checked before site. A semicolon or tab
// inside a field is refused, and the message names that field. In TooLongForALine, the fields come
// to 1 + 1 + 1 + 1 + 1015 = 1019 characters, one over the 1018 allowed; tabs are not counted, and
// the focus goes to the label.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpServersEmptyFieldTest,
    testing::Values(
        EmptyFieldCase{
            "AllEmpty", {"", "", "", "", ""}, "Label is empty!", "Label vide !", F::kLabel},
        EmptyFieldCase{"LabelOfBlanks",
                       {" \t ", "s", "u", "p", ""},
                       "Label is empty!",
                       "Label vide !",
                       F::kLabel},
        EmptyFieldCase{"UserBeforeSite",
                       {"L", "", "", "p", ""},
                       "User is empty!",
                       "Utilisateur vide !",
                       F::kUser},
        EmptyFieldCase{"PasswordBeforeSite",
                       {"L", "", "u", "  ", ""},
                       "Password is empty!",
                       "Mot de passe vide !",
                       F::kPassword},
        EmptyFieldCase{
            "SiteLast", {"L", " ", "u", "p", "d"}, "Server is empty!", "Serveur vide !", F::kSite},
        EmptyFieldCase{"SemicolonRefused",
                       {"L", "s", "u", "pass;word", ""},
                       "Password contains a forbidden character (; or tab)!",
                       "Mot de passe contient un caractère interdit (; ou tabulation) !",
                       F::kPassword},
        EmptyFieldCase{"TabInsideRefused",
                       {"L", "s", "u", "p", "a\tb"},
                       "Directory contains a forbidden character (; or tab)!",
                       "Répertoire contient un caractère interdit (; ou tabulation) !",
                       F::kDirectory},
        EmptyFieldCase{"TooLongForALine",
                       {"L", "s", "u", "p", std::string(1015, 'd')},
                       "Server definition too long (1018 characters at most)!",
                       "Définition du serveur trop longue (1018 caractères au plus) !",
                       F::kLabel}),
    [](const auto& p) { return std::string(p.param.name); });

// With a 1014-character folder, the field text is exactly 1018 characters, the most that is
// accepted. A second model reading the same file proves the line loads back whole as the fourth
// row, after alpha, Bravo and Charlie.
TEST_F(FtpServersDialogTest, LongestAcceptedServerReadsBackWhole) {
  m_model.Open({});
  m_model.ToggleForm();
  m_model.Add();
  const std::string directory(1014, 'd');  // the line takes 1022 bytes
  Type("L", "s", "u", "p", directory);
  ASSERT_TRUE(m_model.ValidateEdit());
  ASSERT_TRUE(m_model.Ok().has_value());
  CFtpServersDialogModel again(m_prompts, m_path);
  again.Open({});
  ASSERT_EQ(again.Rows().size(), 5u);
  EXPECT_EQ(again.Rows()[3].server.label, "L");
  EXPECT_EQ(again.Rows()[3].server.directory, directory);
}

// Modify keeps the row's values in the edits. Renaming to Yankee re-sorts the row from index 1 to
// index 2, it keeps its tick, and Ok returns the new label.
TEST_F(FtpServersDialogTest, ModifyReplacesTheSelectedRowWhichKeepsItsTick) {
  m_model.Open({"Bravo"});
  m_model.ToggleForm();
  m_model.SelectRow(RowOf("Bravo"));
  m_model.Modify();
  EXPECT_EQ(m_model.Edit(F::kSite), "b.example.org:2121");  // kept for editing
  m_model.SetEdit(F::kLabel, "Yankee");
  ASSERT_TRUE(m_model.ValidateEdit());
  EXPECT_EQ(Labels(), (std::vector<std::string>{"alpha", "Charlie", "Yankee", "Zulu"}));
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(m_model.SelectedRow(), 2);
  EXPECT_EQ(m_model.Rows()[2].server.site, "b.example.org:2121");
  EXPECT_EQ(m_model.Ok(), (std::vector<std::string>{"Yankee"}));
}

// In the compact form a double click only selects the row. In the wide form it also starts Modify
// on that row.
TEST_F(FtpServersDialogTest, DoubleClickModifiesOnlyInTheWideForm) {
  m_model.Open({});
  m_model.DoubleClickRow(RowOf("Zulu"));
  EXPECT_EQ(m_model.SelectedRow(), RowOf("Zulu"));
  EXPECT_FALSE(m_model.InEditMode());
  m_model.ToggleForm();
  m_model.DoubleClickRow(RowOf("alpha"));
  EXPECT_EQ(m_model.SelectedRow(), RowOf("alpha"));
  EXPECT_TRUE(m_model.InEditMode());
  EXPECT_EQ(m_model.Edit(F::kLabel), "alpha");
}

// CancelEdit leaves edit mode without storing. The typed text stays in the edits until a selection
// reloads them from the row.
TEST_F(FtpServersDialogTest, CancelEditKeepsTheRowsAndTheTypedTextUntilTheNextSelection) {
  m_model.Open({});
  m_model.ToggleForm();
  m_model.SelectRow(RowOf("Charlie"));
  m_model.Modify();
  m_model.SetEdit(F::kUser, "typed");
  m_model.CancelEdit();
  EXPECT_FALSE(m_model.InEditMode());
  EXPECT_EQ(m_model.DefaultButton(), EFtpServersDefaultButton::kOk);
  EXPECT_EQ(m_model.Edit(F::kUser), "typed");
  EXPECT_EQ(m_model.Rows()[static_cast<std::size_t>(RowOf("Charlie"))].server.user, "cu");
  m_model.SelectRow(RowOf("Charlie"));
  EXPECT_EQ(m_model.Edit(F::kUser), "cu");
}

TEST_F(FtpServersDialogTest, RemovingATickedServerDropsItsLabelAndItsLine) {
  m_model.Open({"Bravo", "Zulu"});
  m_model.ToggleForm();
  m_model.SelectRow(RowOf("Bravo"));
  // Remove asks no question, clears the selection and the edits, and drops the row's label from
  // the ticked labels Ok returns.
  m_model.Remove();
  EXPECT_EQ(m_model.SelectedRow(), -1);
  EXPECT_EQ(m_model.Edit(F::kLabel), "");
  EXPECT_EQ(Labels(), (std::vector<std::string>{"alpha", "Charlie", "Zulu"}));
  EXPECT_TRUE(m_prompts.questions.empty());  // no confirmation
  EXPECT_EQ(m_model.Ok(), (std::vector<std::string>{"Zulu"}));
  // The file is rewritten in sorted order, so Zulu, which came first in the original file, is now
  // last.
  EXPECT_EQ(ReadWholeFile(m_path),
            "alpha\ta.example.org\tau\tap\t/in\r\n"
            "Charlie\tc.example.org\tcu\tcp\t\r\n"
            "Zulu\tz.example.org\tzu\tzp\t\r\n");
}

TEST_F(FtpServersDialogTest, OkGivesTickedLabelsInListOrderAndRewritesTheFile) {
  m_model.Open({"Zulu"});
  // Ticking and then unticking Charlie leaves it out. Labels come in list order, alpha before
  // Zulu, not in the order they were ticked.
  m_model.SetTicked(static_cast<std::size_t>(RowOf("alpha")), true);
  m_model.SetTicked(static_cast<std::size_t>(RowOf("Charlie")), true);
  m_model.SetTicked(static_cast<std::size_t>(RowOf("Charlie")), false);
  EXPECT_EQ(m_model.Ok(), (std::vector<std::string>{"alpha", "Zulu"}));
  EXPECT_EQ(ReadWholeFile(m_path),
            "alpha\ta.example.org\tau\tap\t/in\r\n"
            "Bravo\tb.example.org:2121\tbu\tbp\tout\r\n"
            "Charlie\tc.example.org\tcu\tcp\t\r\n"
            "Zulu\tz.example.org\tzu\tzp\t\r\n");
  // The rewritten file must have mode 0600, read and write for the owner only.
  struct stat info {};
  ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FtpServersDialogTest, CancelWritesNothing) {
  const std::string before = ReadWholeFile(m_path);
  m_model.Open({"Zulu"});
  m_model.ToggleForm();
  m_model.SelectRow(0);
  m_model.Remove();
  m_model.Add();
  Type("New", "s", "u", "p", "");
  ASSERT_TRUE(m_model.ValidateEdit());
  // Even after Remove, Add and a successful validation, Cancel leaves the file unchanged byte for
  // byte; changes live only in the model until Ok.
  m_model.Cancel();
  EXPECT_EQ(ReadWholeFile(m_path), before);
}

TEST_F(FtpServersDialogTest, OkTellsTheOperatorWhenTheFileCannotBeWritten) {
  // The file's folder does not exist, so the write fails. Ok still returns the ticked labels and
  // shows one message naming the path.
  CFtpServersDialogModel model(m_prompts, m_dir.File("missing/FtpServers.dat"));
  model.Open({});
  model.ToggleForm();
  model.Add();
  model.SetEdit(F::kLabel, "A");
  model.SetEdit(F::kSite, "s");
  model.SetEdit(F::kUser, "u");
  model.SetEdit(F::kPassword, "p");
  ASSERT_TRUE(model.ValidateEdit());
  model.SetTicked(0, true);
  EXPECT_EQ(model.Ok(), (std::vector<std::string>{"A"}));
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_EQ(m_prompts.messages[0],
            "Cannot save the FTP server list in " + m_dir.File("missing/FtpServers.dat") + "!");
}

}  // namespace
