/*
 * Runs an FTP session through a single libcurl easy handle. The constructor sets the connection
 * options once. Each step (Connect, ChangeDirectory, Store, Retrieve, List, SendCommands) calls
 * Prepare to reset the per-step options and URL, sets its own options, and then Perform runs one
 * transfer. libcurl calls the three static callbacks with this session as user data, and they
 * forward to m_read, m_write and m_abortCheck. The command lists m_before and m_after belong to
 * the session until the next Prepare or the destructor, because the handle points at them during
 * the transfer. m_folderPath, set by ChangeDirectory, prefixes the paths of every later step.
 */
#include "ftp/FtpSession.h"

#include <mutex>

namespace {

// Time allowed to the server to connect back to this side in active mode.
constexpr long kAcceptTimeoutMs = 10000;

}  // namespace

// libcurl's global set-up is not thread-safe: done once, before the first handle.
void InitFtpLibrary() {
  // std::call_once makes concurrent first callers wait until one of them has run curl_global_init,
  // and later calls do nothing.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CFtpSession::CFtpSession(const std::string& site, const std::string& user,
                         const std::string& password, bool passive)
    : m_user(user), m_password(password) {
  // The global set-up has to come before curl_easy_init below.
  InitFtpLibrary();
  CFtpAddress address;
  // An invalid site still gets a handle, but m_baseUrl stays empty and Perform fails every step
  // with CURLE_URL_MALFORMAT without touching the network.
  m_siteValid = ParseFtpSite(site, address);
  if (m_siteValid) m_baseUrl = FtpBaseUrl(address);
  m_curl = curl_easy_init();
  // Without a handle, every step still goes through Prepare and Perform, and Perform reports
  // CURLE_FAILED_INIT.
  if (m_curl == nullptr) return;
  // Stops libcurl from using signals for its timeouts, which a session running on a worker thread
  // needs.
  curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "ftp");
  // libcurl writes failure detail here, and Prepare empties it before each step so that
  // LastErrorText never shows an older step's text.
  curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorText);
  curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
  // Taken with the next option, a transfer that stays under 1 byte per second for
  // kStallTimeoutSeconds (30 s) is cut.
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kStallTimeoutSeconds);
  // Applies only in active mode, where the server has to connect back for the data.
  curl_easy_setopt(m_curl, CURLOPT_ACCEPTTIMEOUT_MS, kAcceptTimeoutMs);
  curl_easy_setopt(m_curl, CURLOPT_TCP_KEEPALIVE, 1L);
  // One CWD with the folder as written, as the folder is one name to the operator.
  curl_easy_setopt(m_curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  // Binary transfers, so file bytes are never converted.
  curl_easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, 0L);
  if (passive) {
    curl_easy_setopt(m_curl, CURLOPT_FTP_USE_EPSV, 1L);
  } else {
    // "-": listen on the address of the control connection, which the server reaches.
    curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
  }
  // An empty user logs in anonymously, libcurl's default.
  if (!m_user.empty()) {
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.c_str());
  }
  // The xferinfo callback only runs with progress on, and it is where aborts are polled while no
  // data moves.
  curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CFtpSession::ProgressCallback);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CFtpSession::ReadCallback);
  curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
  curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CFtpSession::WriteCallback);
  curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
}

CFtpSession::~CFtpSession() {
  if (m_curl != nullptr) curl_easy_cleanup(m_curl);  // says QUIT on an open connection
  // Either list may be null, and curl_slist_free_all accepts null.
  curl_slist_free_all(m_before);
  curl_slist_free_all(m_after);
}

// Clears every option an earlier step may have set, so a Retrieve after a Store does not upload
// and a List does not keep a later step's custom command. Dropping the callbacks makes
// WriteCallback discard data for steps that asked for none.
void CFtpSession::Prepare(const std::string& path) {
  m_errorText[0] = '\0';
  m_read = nullptr;
  m_write = nullptr;
  curl_slist_free_all(m_before);
  curl_slist_free_all(m_after);
  m_before = nullptr;
  m_after = nullptr;
  if (m_curl == nullptr) return;
  const std::string url = m_baseUrl + path;
  curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(m_curl, CURLOPT_PREQUOTE, nullptr);
  curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, nullptr);
  // 0 means libcurl applies no overall limit to the step.
  curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, m_stepTimeoutMs);
}

// A missing handle is checked before the site, so it wins when both are wrong. libcurl is only
// called when both are fine.
bool CFtpSession::Perform() {
  if (m_curl == nullptr) {
    m_lastCode = CURLE_FAILED_INIT;
  } else if (!m_siteValid) {
    m_lastCode = CURLE_URL_MALFORMAT;
  } else {
    m_lastCode = curl_easy_perform(m_curl);
  }
  return m_lastCode == CURLE_OK;
}

// For example, folder "up%20load/" and name "a b.txt" give "up%20load/a%20b.txt".
std::string CFtpSession::PathOf(std::string_view name) const {
  return m_folderPath + EncodeFtpPath(name);
}

// Null for an empty vector, and also when an append fails, in which case the part already built is
// freed.
curl_slist* CFtpSession::MakeList(const std::vector<std::string>& commands) {
  curl_slist* list = nullptr;
  for (const std::string& command : commands) {
    curl_slist* longer = curl_slist_append(list, command.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  return list;
}

// An empty path points at the base URL ending in "/", and NOBODY makes libcurl connect and log in
// without transferring anything.
bool CFtpSession::Connect() {
  Prepare("");
  if (m_curl != nullptr) curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
  return Perform();
}

// m_folderPath is set before the step runs, so it stays set even if the change fails. The folder
// is encoded whole: "/a b" becomes "%2Fa%20b/", which SINGLECWD sends as one CWD.
bool CFtpSession::ChangeDirectory(std::string_view folder) {
  m_folderPath = EncodeFtpPath(folder) + "/";
  Prepare(m_folderPath);
  if (m_curl != nullptr) curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
  return Perform();
}

bool CFtpSession::Store(std::string_view name, const std::vector<std::string>& before,
                        const std::vector<std::string>& after, ReadFunction read) {
  Prepare(PathOf(name));
  m_read = std::move(read);
  m_before = MakeList(before);
  m_after = MakeList(after);
  if (m_curl != nullptr) {
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    // -1 means the size is unknown, so libcurl reads until ReadCallback returns 0.
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(m_curl, CURLOPT_PREQUOTE, m_before);
    curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, m_after);
  }
  return Perform();
}

bool CFtpSession::Retrieve(std::string_view name, WriteFunction write) {
  Prepare(PathOf(name));
  m_write = std::move(write);
  return Perform();
}

// The lambda holds a reference to listing and is only called during this Perform. When it refuses
// data past kMaxListingBytes, WriteCallback returns 0 and the step fails.
bool CFtpSession::List(const char* command, std::string& listing) {
  listing.clear();
  Prepare(m_folderPath);
  m_write = [&listing](const char* bytes, std::size_t length) {
    if (listing.size() + length > kMaxListingBytes) return false;
    listing.append(bytes, length);
    return true;
  };
  // On FTP, a custom request replaces the listing command that libcurl would send.
  if (m_curl != nullptr) curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, command);
  return Perform();
}

bool CFtpSession::SendCommands(const std::vector<std::string>& commands) {
  Prepare(m_folderPath);
  // After the folder change, so the names are those of the current folder even on a new
  // connection.
  m_after = MakeList(commands);
  if (m_curl != nullptr) {
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POSTQUOTE, m_after);
  }
  return Perform();
}

// Reads the last FTP reply code that libcurl recorded on the handle, and stays 0 without a handle.
long CFtpSession::LastReplyCode() const {
  long code = 0;
  if (m_curl != nullptr) curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// Prefers libcurl's detailed text, then the invalid-site case, then libcurl's generic text for the
// code.
std::string CFtpSession::LastErrorText() const {
  if (m_errorText[0] != '\0') return m_errorText;
  if (!m_siteValid) return "Invalid site";
  return curl_easy_strerror(m_lastCode);
}

std::size_t CFtpSession::ReadCallback(char* buffer, std::size_t size, std::size_t count,
                                      void* self) {
  auto* session = static_cast<CFtpSession*>(self);
  // With no reader, 0 ends the upload as an empty file.
  if (!session->m_read) return 0;
  if (session->m_abortCheck && session->m_abortCheck()) return CURL_READFUNC_ABORT;
  const std::size_t n = session->m_read(buffer, size * count);
  // A read failure aborts the transfer the same way a user abort does, so Aborted() is also true
  // after it.
  return n == kReadFailed ? CURL_READFUNC_ABORT : n;
}

std::size_t CFtpSession::WriteCallback(char* data, std::size_t size, std::size_t count,
                                       void* self) {
  auto* session = static_cast<CFtpSession*>(self);
  const std::size_t length = size * count;
  // When fewer bytes are returned than were given, libcurl fails the transfer with a write error.
  if (!session->m_write) return length;  // nothing asked for: discarded
  return session->m_write(data, length) ? length : 0;
}

int CFtpSession::ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* session = static_cast<CFtpSession*>(self);
  // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
  return session->m_abortCheck && session->m_abortCheck() ? 1 : 0;
}
