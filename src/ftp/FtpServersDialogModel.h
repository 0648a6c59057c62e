#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/OperatorPrompts.h"
#include "ftp/FtpServer.h"

// The five edits of the server information group.
enum class EFtpServerField { kLabel, kSite, kUser, kPassword, kDirectory };

// The controls whose state the dialog logic decides.
enum class EFtpServersControl {
  kList,
  kToggleForm,  // ">>" / "<<"
  kAdd,
  kRemove,
  kModify,
  kEdits,  // the five edits
  kValidateEdit,
  kCancelEdit,
  kOk,
  kCancel,
};

enum class EFtpServersDefaultButton { kOk, kValidateEdit };

// Where the window puts the focus after an action.
struct CFtpFocusRequest {
  EFtpServerField field = EFtpServerField::kLabel;
  bool selectAll = false;
};

struct CFtpServerRow {
  CFtpServer server;
  bool ticked = false;
};

// The logic of the server list dialog CDlgFtpServers, without widgets: the rows sorted by
// label with their tick states, the selection, the five edits, the edit mode and its checks,
// the compact and wide forms, OK and Cancel. Messages go to the operator through prompts.
// Actions whose control is disabled in the current state are ignored.
//
// A field holding a semicolon, a tab or a line break is refused at entry: the file format has
// no escaping, so such a field would cut its line on reading and lose every later server.
class CFtpServersDialogModel {
 public:
  CFtpServersDialogModel(IOperatorPrompts& prompts, std::string path = GetFtpServersPath());

  // Loads the file (an unreadable file gives an empty list, without a message), sorts the rows
  // and ticks those whose label is one of the given labels. Compact form, no selection.
  void Open(const std::vector<std::string>& tickedLabels);

  const std::vector<CFtpServerRow>& Rows() const { return m_rows; }
  void SetTicked(std::size_t row, bool ticked);

  // -1 when no row is selected.
  int SelectedRow() const { return m_selected; }
  // Selecting shows the row's fields in the edits; -1 (or a row that does not exist) clears
  // the selection and the edits.
  void SelectRow(int row);

  const CFtpServer& Edits() const { return m_edits; }
  const std::string& Edit(EFtpServerField field) const;
  // What the operator types, in edit mode.
  void SetEdit(EFtpServerField field, std::string text);

  bool IsWide() const { return m_wide; }
  void ToggleForm();
  const char* ToggleFormText() const { return m_wide ? "<<" : ">>"; }

  bool InEditMode() const { return m_editMode; }
  // "Ajouter": no selection, empty edits, edit mode.
  void Add();
  // "Modifier": edit mode on the selected row, keeping the edits.
  void Modify();
  // A double click on a row: selects it, and in the wide form, modifies it.
  void DoubleClickRow(int row);
  // "Valider l'édition": true when the edited server took its place in the list.
  bool ValidateEdit();
  // "Annuler l'édition": the edits keep what was typed until the next selection.
  void CancelEdit();
  // "Supprimer": removes the selected row at once and clears the edits.
  void Remove();

  bool IsEnabled(EFtpServersControl control) const;
  bool IsShown(EFtpServersControl control) const;
  EFtpServersDefaultButton DefaultButton() const {
    return m_editMode ? EFtpServersDefaultButton::kValidateEdit : EFtpServersDefaultButton::kOk;
  }
  // The focus move asked for by the last action, once.
  std::optional<CFtpFocusRequest> TakeFocusRequest();

  // OK: the ticked labels in list order, after the file has been rewritten from the rows (a
  // failed write is told to the operator). Nothing while editing, as OK is disabled then.
  std::optional<std::vector<std::string>> Ok();
  // Cancel: nothing is written.
  void Cancel() {}

 private:
  std::string* EditOf(EFtpServerField field);
  bool Refuse(EFtpServerField field, const std::string& message);

  IOperatorPrompts& m_prompts;
  std::string m_path;
  std::vector<CFtpServerRow> m_rows;
  int m_selected = -1;
  CFtpServer m_edits;
  bool m_wide = false;
  bool m_editMode = false;
  std::optional<CFtpFocusRequest> m_focus;
};
