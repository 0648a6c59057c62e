#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ftp/FtpQueue.h"
#include "ftp/FtpTransfer.h"

// One report as the receiver saw it during the call.
struct CFtpReport {
  int state = 0;
  std::string remoteName;
  std::string site;
  std::string message;
  int64_t bytesSent = 0;
};

// Keeps every report, from whatever thread, and lets a test wait for them.
class CReportLog {
 public:
  void Add(int state, const CFtpJob& job) {
    {
      std::lock_guard lock(m_mutex);
      m_reports.push_back({state, job.remoteName, job.site, job.message, job.bytesSent});
    }
    m_changed.notify_all();
  }
  std::vector<CFtpReport> Reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
  }
  std::vector<int> States() const {
    std::vector<int> states;
    for (const CFtpReport& report : Reports()) states.push_back(report.state);
    return states;
  }
  // True once at least count reports came within the deadline.
  bool WaitForCount(std::size_t count,
                    std::chrono::milliseconds deadline = std::chrono::seconds(20)) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_reports.size() >= count; });
  }

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<CFtpReport> m_reports;
};

// A worker as RunUpload and RunDownload see it, driven by the test.
class CRecordingHost : public IFtpJobHost {
 public:
  void Report(const CFtpJob& job) override { log.Add(job.state, job); }
  bool AbortRequested() const override { return abort; }

  CReportLog log;
  std::atomic<bool> abort{false};
};

// The main window as the worker sees it.
class CRecordingSink : public IFtpStatusSink {
 public:
  void OnFtpStatus(int state, const CFtpJob& job) override { log.Add(state, job); }

  CReportLog log;
};
