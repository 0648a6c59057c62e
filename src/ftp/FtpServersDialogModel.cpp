/*
 * Holds the state of the server list dialog: rows read from the server file, sorted by label, each
 * with a tick, plus a selected row and a form of edits. Open loads and resets everything, and a
 * selection copies its server into the edits. Add or Modify enter edit mode, which disables the
 * list, Ok and Cancel. ValidateEdit checks the trimmed edits and puts the row back in sort order.
 * IsEnabled gates every action, so a call out of turn does nothing. Ok writes all rows to the file
 * and returns the ticked labels.
 */
#include "ftp/FtpServersDialogModel.h"

#include <algorithm>

#include "base/FormatText.h"
#include "base/Language.h"
#include "platform/TextUtil.h"

namespace {

// The list sorts as the operator reads: letters without regard to case, then byte order.
bool LabelLess(const std::string& a, const std::string& b) {
  // Letters are compared lowered, then a shorter label comes before a longer one. Only labels
  // equal without case fall back to byte order: "apple" precedes "Banana", and "ABC" precedes
  // "abc" because 'A' is 65 and 'a' is 97.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = LowerAscii(a[i]);
    const char y = LowerAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool RowLess(const CFtpServerRow& a, const CFtpServerRow& b) {
  return LabelLess(a.server.label, b.server.label);
}

// The field's name in the messages.
const char* FieldName(EFtpServerField field) {
  switch (field) {
    case EFtpServerField::kLabel:
      return "Label";
    case EFtpServerField::kSite:
      return Tr("Server", "Serveur");
    case EFtpServerField::kUser:
      return Tr("User", "Utilisateur");
    case EFtpServerField::kPassword:
      return Tr("Password", "Mot de passe");
    case EFtpServerField::kDirectory:
      return Tr("Directory", "Répertoire");
  }
  return "";
}

// Characters that would cut a line of the server file apart.
bool HasForbiddenCharacter(const std::string& text) {
  return text.find_first_of(";\t\r\n") != std::string::npos;
}

}  // namespace

CFtpServersDialogModel::CFtpServersDialogModel(IOperatorPrompts& prompts, std::string path)
    : m_prompts(prompts), m_path(std::move(path)) {}

void CFtpServersDialogModel::Open(const std::vector<std::string>& tickedLabels) {
  CFtpServerList servers;
  std::string error;
  LoadFtpServers(servers, m_path, error);  // an unreadable file gives an empty list
  m_rows.clear();
  for (CFtpServer& server : servers) {
    CFtpServerRow row;
    // A tick matches the exact label, so every row carrying a ticked label is ticked.
    row.ticked =
        std::find(tickedLabels.begin(), tickedLabels.end(), server.label) != tickedLabels.end();
    row.server = std::move(server);
    m_rows.push_back(std::move(row));
  }
  // Stable, so rows with byte-identical labels keep their file order. ValidateEdit's upper_bound
  // relies on this sorted order.
  std::stable_sort(m_rows.begin(), m_rows.end(), RowLess);
  // After loading nothing is selected and edit mode is off, so only the list, the form toggle,
  // Add, Ok and Cancel are enabled.
  m_selected = -1;
  m_edits = CFtpServer();
  m_wide = false;
  m_editMode = false;
  m_focus.reset();
}

void CFtpServersDialogModel::SetTicked(std::size_t row, bool ticked) {
  if (!IsEnabled(EFtpServersControl::kList) || row >= m_rows.size()) return;
  m_rows[row].ticked = ticked;
}

void CFtpServersDialogModel::SelectRow(int row) {
  if (!IsEnabled(EFtpServersControl::kList)) return;
  // A row outside the list, such as -1, clears both the selection and the edits.
  if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
    m_selected = -1;
    m_edits = CFtpServer();
    return;
  }
  m_selected = row;
  m_edits = m_rows[static_cast<std::size_t>(row)].server;
}

std::string* CFtpServersDialogModel::EditOf(EFtpServerField field) {
  switch (field) {
    case EFtpServerField::kLabel:
      return &m_edits.label;
    case EFtpServerField::kSite:
      return &m_edits.site;
    case EFtpServerField::kUser:
      return &m_edits.user;
    case EFtpServerField::kPassword:
      return &m_edits.password;
    case EFtpServerField::kDirectory:
      return &m_edits.directory;
  }
  return &m_edits.label;
}

const std::string& CFtpServersDialogModel::Edit(EFtpServerField field) const {
  switch (field) {
    case EFtpServerField::kLabel:
      return m_edits.label;
    case EFtpServerField::kSite:
      return m_edits.site;
    case EFtpServerField::kUser:
      return m_edits.user;
    case EFtpServerField::kPassword:
      return m_edits.password;
    case EFtpServerField::kDirectory:
      return m_edits.directory;
  }
  return m_edits.label;
}

void CFtpServersDialogModel::SetEdit(EFtpServerField field, std::string text) {
  // Typing is ignored outside edit mode, so the form cannot change a server that is only shown.
  if (!m_editMode) return;
  *EditOf(field) = std::move(text);
}

void CFtpServersDialogModel::ToggleForm() {
  if (IsEnabled(EFtpServersControl::kToggleForm)) m_wide = !m_wide;
}

void CFtpServersDialogModel::Add() {
  if (!IsEnabled(EFtpServersControl::kAdd)) return;
  // With no selection, ValidateEdit inserts a new row instead of replacing one.
  m_selected = -1;
  m_edits = CFtpServer();
  m_editMode = true;
  m_focus = CFtpFocusRequest{EFtpServerField::kLabel, true};
}

void CFtpServersDialogModel::Modify() {
  if (!IsEnabled(EFtpServersControl::kModify)) return;
  // Unlike Add, this keeps the selected server in the edits and keeps the selection, so
  // ValidateEdit replaces that row.
  m_editMode = true;
  m_focus = CFtpFocusRequest{EFtpServerField::kLabel, true};
}

void CFtpServersDialogModel::DoubleClickRow(int row) {
  if (!IsEnabled(EFtpServersControl::kList)) return;
  SelectRow(row);
  // A double click opens the row for editing only when the edit form is shown.
  if (m_wide) Modify();
}

bool CFtpServersDialogModel::Refuse(EFtpServerField field, const std::string& message) {
  m_prompts.ShowMessage(message, EPromptIcon::kExclamation);
  // Moves the focus to the faulty field. Always returning false lets the validation return this
  // call directly.
  m_focus = CFtpFocusRequest{field, false};
  return false;
}

bool CFtpServersDialogModel::ValidateEdit() {
  if (!m_editMode) return false;
  CFtpServer server;
  server.label = std::string(TrimBlanks(m_edits.label));
  server.site = std::string(TrimBlanks(m_edits.site));
  server.user = std::string(TrimBlanks(m_edits.user));
  server.password = std::string(TrimBlanks(m_edits.password));
  server.directory = std::string(TrimBlanks(m_edits.directory));

  // Empty fields are checked in this order: label, user, password, site. Only the first one found
  // is reported, and the directory may be empty.
  const std::pair<EFtpServerField, const std::string*> required[] = {
      {EFtpServerField::kLabel, &server.label},
      {EFtpServerField::kUser, &server.user},
      {EFtpServerField::kPassword, &server.password},
      {EFtpServerField::kSite, &server.site},
  };
  for (const auto& [field, text] : required) {
    if (text->empty()) {
      return Refuse(field, std::string(FieldName(field)) + Tr(" is empty!", " vide !"));
    }
  }
  const std::pair<EFtpServerField, const std::string*> all[] = {
      required[0],
      required[1],
      required[2],
      required[3],
      {EFtpServerField::kDirectory, &server.directory},
  };
  for (const auto& [field, text] : all) {
    if (HasForbiddenCharacter(*text)) {
      return Refuse(field, FormatText(Tr("%s contains a forbidden character (; or tab)!",
                                         "%s contient un caractère interdit (; ou tabulation) !"),
                                      FieldName(field)));
    }
  }
  // Longer, the line would not read back whole; the four tabs take their place in it.
  constexpr std::size_t kTabs = 4;
  // Example: fields of 1019 bytes in all plus 4 tabs make 1023 bytes, which is over 1022 and
  // refused. The message gives 1018 as the limit for the fields alone.
  const std::size_t lineBytes = server.label.size() + server.site.size() + server.user.size() +
                                server.password.size() + server.directory.size() + kTabs;
  if (lineBytes > kFtpServerLineMax) {
    return Refuse(EFtpServerField::kLabel,
                  FormatText(Tr("Server definition too long (%zu characters at most)!",
                                "Définition du serveur trop longue (%zu caractères au plus) !"),
                             kFtpServerLineMax - kTabs));
  }

  // The edited row gives way to the new one, which keeps its tick.
  bool ticked = false;
  // The old row is removed first, so upper_bound searches a list that is still sorted without it.
  // m_selected then becomes the new row's index.
  if (m_selected >= 0) {
    ticked = m_rows[static_cast<std::size_t>(m_selected)].ticked;
    m_rows.erase(m_rows.begin() + m_selected);
  }
  CFtpServerRow row{server, ticked};
  // upper_bound places the row after any row with an equal label, so a duplicate label is kept,
  // not merged.
  const auto place = std::upper_bound(m_rows.begin(), m_rows.end(), row, RowLess);
  m_selected = static_cast<int>(place - m_rows.begin());
  m_rows.insert(place, std::move(row));
  m_edits = server;
  m_editMode = false;
  return true;
}

void CFtpServersDialogModel::CancelEdit() {
  // The edits stay as typed; a later selection or Add replaces them.
  m_editMode = false;
}

void CFtpServersDialogModel::Remove() {
  if (!IsEnabled(EFtpServersControl::kRemove)) return;
  // kRemove is enabled only with a selection, so m_selected is a valid index here.
  m_rows.erase(m_rows.begin() + m_selected);
  m_selected = -1;
  m_edits = CFtpServer();
}

bool CFtpServersDialogModel::IsEnabled(EFtpServersControl control) const {
  switch (control) {
    case EFtpServersControl::kEdits:
    case EFtpServersControl::kValidateEdit:
    case EFtpServersControl::kCancelEdit:
      return m_editMode;
    case EFtpServersControl::kRemove:
    case EFtpServersControl::kModify:
      return !m_editMode && m_selected >= 0;
    case EFtpServersControl::kList:
    case EFtpServersControl::kToggleForm:
    case EFtpServersControl::kAdd:
    case EFtpServersControl::kOk:
    case EFtpServersControl::kCancel:
      return !m_editMode;
  }
  return false;
}

bool CFtpServersDialogModel::IsShown(EFtpServersControl control) const {
  switch (control) {
    case EFtpServersControl::kList:
    case EFtpServersControl::kToggleForm:
    case EFtpServersControl::kOk:
    case EFtpServersControl::kCancel:
      return true;
    default:
      // The edits, their two buttons, Add, Modify and Remove are shown only in the wide form.
      return m_wide;
  }
}

std::optional<CFtpFocusRequest> CFtpServersDialogModel::TakeFocusRequest() {
  // The request is handed out once; a second call returns nothing until an action sets a new one.
  std::optional<CFtpFocusRequest> focus = m_focus;
  m_focus.reset();
  return focus;
}

std::optional<std::vector<std::string>> CFtpServersDialogModel::Ok() {
  // Returns nothing while editing, so an edit that was never validated is never saved.
  if (!IsEnabled(EFtpServersControl::kOk)) return std::nullopt;
  std::vector<std::string> labels;
  CFtpServerList servers;
  for (const CFtpServerRow& row : m_rows) {
    if (row.ticked) labels.push_back(row.server.label);
    servers.push_back(row.server);
  }
  std::string error;
  if (SaveFtpServers(servers, m_path, error) != 0) {
    // The operator's edits would be lost without a word.
    m_prompts.ShowMessage(
        FormatText(Tr("Cannot save the FTP server list in %s!",
                      "Impossible d'enregistrer la liste des serveurs FTP dans %s !"),
                   m_path.c_str()),
        EPromptIcon::kExclamation);
  }
  // The labels are returned even when saving failed, after the message, so the ticks still take
  // effect.
  return labels;
}
