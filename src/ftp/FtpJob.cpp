/*
 * Builds one transfer job. The constructor takes the default server and both passive flags from
 * the "FtpSettings" settings. The setters then add the local file and the remote name, and may
 * replace that default server with another one.
 */
#include "ftp/FtpJob.h"

#include <sys/stat.h>

#include "base/Settings.h"
#include "ftp/FtpServer.h"

namespace {

constexpr const char* kSection = "FtpSettings";

}  // namespace

CFtpJob::CFtpJob(int jobDirection)
    : serverLabel(ReadTextSetting(kSection, "SiteLabel", "")),
      site(ReadTextSetting(kSection, "Site", "")),
      user(ReadTextSetting(kSection, "User", "")),
      password(ReadTextSetting(kSection, "Password", "")),
      remoteDirectory(ReadTextSetting(kSection, "Directory", "")),
      direction(jobDirection),
      putPassive(ReadFlagSetting(kSection, "BPutInPassiveMode", true) ? 1 : 0),
      getPassive(ReadFlagSetting(kSection, "BGetInPassiveMode", true) ? 1 : 0) {}

void CFtpJob::SetLocalFile(const std::string& path) {
  localPath = path;
  struct stat info {};
  // A file that stat cannot examine gets size 0 rather than an error. The size is read once, here,
  // and not again at transfer time.
  fileSize = ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  binary = 1;
}

void CFtpJob::SetRemoteName(const std::string& name) {
  remoteName = name;
}

void CFtpJob::SetServer(const CFtpServer& server) {
  serverLabel = server.label;
  site = server.site;
  user = server.user;
  password = server.password;
  remoteDirectory = server.directory;
}
