#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ftp/FtpSite.h"

// libcurl's process-wide set-up, done once whatever thread asks first. Whatever must outlive
// it at process exit (a static owner of a thread that uses libcurl) calls it before it is
// made itself, so its own end comes before libcurl's clean-up.
void InitFtpLibrary();

// One FTP session over a libcurl easy handle. Each step is one libcurl transfer on the same
// handle, so the control connection made by Connect serves the later steps (libcurl reconnects
// by itself should the server have dropped it). Every wait is bounded: connect, server replies
// and stalled transfers time out. Not thread-safe: one session belongs to one job.
class CFtpSession {
 public:
  // Time allowed to connect, to each server reply, and to a transfer that moves no byte.
  static constexpr long kConnectTimeoutSeconds = 10;
  static constexpr long kReplyTimeoutSeconds = 30;
  static constexpr long kStallTimeoutSeconds = 30;

  // Fills a buffer with up to capacity bytes of the data to store; 0 at the end. Returns
  // kReadFailed to stop the transfer.
  using ReadFunction = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  static constexpr std::size_t kReadFailed = static_cast<std::size_t>(-1);
  // Takes the next bytes of a fetched file; false stops the transfer.
  using WriteFunction = std::function<bool(const char* bytes, std::size_t length)>;

  // passive: the server opens the data port (EPSV, then PASV); else this side listens.
  CFtpSession(const std::string& site, const std::string& user, const std::string& password,
              bool passive);
  ~CFtpSession();
  CFtpSession(const CFtpSession&) = delete;
  CFtpSession& operator=(const CFtpSession&) = delete;

  // Polled between blocks and at least once a second; true stops the running step, which then
  // fails with Aborted() set.
  void SetAbortCheck(std::function<bool()> check) { m_abortCheck = std::move(check); }

  // Bounds each later step as a whole (connection included); 0: only the timeouts above.
  void SetStepTimeout(long milliseconds) { m_stepTimeoutMs = milliseconds; }

  // Connects and logs in.
  bool Connect();
  // Changes to a folder; the later steps work in it. Relative to the login folder unless it
  // starts with "/".
  bool ChangeDirectory(std::string_view folder);
  // Sends the commands `before`, stores the data under name, then sends the commands `after`,
  // which are skipped when the data did not all go through. A command starting with "*" may
  // fail without failing the step.
  bool Store(std::string_view name, const std::vector<std::string>& before,
             const std::vector<std::string>& after, ReadFunction read);
  // Fetches a file in binary.
  bool Retrieve(std::string_view name, WriteFunction write);
  // The reply of a listing command ("MLSD" or "LIST") on the current folder, at most
  // kMaxListingBytes.
  static constexpr std::size_t kMaxListingBytes = 16u * 1024 * 1024;
  bool List(const char* command, std::string& listing);
  // Sends commands in the current folder.
  bool SendCommands(const std::vector<std::string>& commands);

  // The outcome of the last step.
  CURLcode LastCode() const { return m_lastCode; }
  // The server's last reply code, 0 when none came.
  long LastReplyCode() const;
  // The number that tells why the last step failed: the server's reply code, or libcurl's
  // own code when no reply came.
  long LastErrorCode() const {
    const long reply = LastReplyCode();
    return reply != 0 ? reply : static_cast<long>(m_lastCode);
  }
  // libcurl's text for the last failure, with the detail it gave when it gave one.
  std::string LastErrorText() const;
  bool Aborted() const { return m_lastCode == CURLE_ABORTED_BY_CALLBACK; }
  // False when the site text names no reachable address at all; every step then fails.
  bool SiteIsValid() const { return m_siteValid; }

 private:
  // Resets the step options and points the handle at baseUrl + path.
  void Prepare(const std::string& path);
  bool Perform();
  std::string PathOf(std::string_view name) const;
  static curl_slist* MakeList(const std::vector<std::string>& commands);

  static std::size_t ReadCallback(char* buffer, std::size_t size, std::size_t count, void* self);
  static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);
  static int ProgressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  CURL* m_curl = nullptr;
  bool m_siteValid = false;
  std::string m_baseUrl;
  std::string m_folderPath;  // encoded folder + "/", empty for the login folder
  std::string m_user;
  std::string m_password;
  std::function<bool()> m_abortCheck;
  ReadFunction m_read;
  WriteFunction m_write;
  curl_slist* m_before = nullptr;
  curl_slist* m_after = nullptr;
  long m_stepTimeoutMs = 0;
  CURLcode m_lastCode = CURLE_OK;
  char m_errorText[CURL_ERROR_SIZE] = {};
};
