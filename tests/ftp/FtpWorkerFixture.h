#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FtpRecorders.h"
#include "FtpTestServer.h"
#include "ftp/FtpJob.h"
#include "ftp/FtpServer.h"
#include "support/TempDir.h"

// Uploads of local files of the test's own to a test server, with a data folder of its own.
class FtpWorkerFixture : public testing::Test {
 protected:
  static CFtpServer TargetOf(const std::string& site) {
    CFtpServer target;
    target.label = "Test";
    target.site = site;
    target.user = CFtpTestServer::kUser;
    target.password = CFtpTestServer::kPassword;
    return target;
  }

  static std::unique_ptr<CFtpJob> UploadJob(const CFtpServer& target, const std::string& local,
                                            const std::string& remoteName) {
    auto job = std::make_unique<CFtpJob>(kFtpUpload);
    job->SetServer(target);
    job->SetLocalFile(local);
    job->SetRemoteName(remoteName);
    return job;
  }

  static std::unique_ptr<CFtpJob> UploadJob(const CFtpTestServer& server, const std::string& local,
                                            const std::string& remoteName) {
    return UploadJob(TargetOf(server.Site()), local, remoteName);
  }

  std::string LocalFile(const std::string& name, const std::string& bytes) {
    WriteWholeFile(m_local.File(name), bytes);
    return m_local.File(name);
  }

  CDataDirScope m_data;
  CTempDir m_local;
  CRecordingSink m_sink;
};

// With a server that reads uploads slowly, so that a test acts while one runs. pyftpdlib lets
// the first throttle's worth through at once, then pauses about two seconds at each further one.
class FtpWorkerSlowFixture : public FtpWorkerFixture {
 protected:
  static constexpr int kThrottle = 512 * 1024;  // bytes per second
  CFtpTestServer m_server{kThrottle};
};
