/*
 * Runs a program as a child process and lets a test read its output by line, wait for it or kill
 * it. The constructor opens a pipe, starts the child suspended, puts it in the job and then lets
 * it run; the destructor kills it before closing the handles. Output read past the end of a line
 * is kept in _pending for the next call.
 */
#include "child_process.h"

#include <stdexcept>

namespace vexling::testing {
namespace {

// Every child is in this job, which the system ends with this process: a test killed by its
// time-out leaves no helper behind holding a lock.
HANDLE children_job() {
  // Created once, on first use. The handle stays open until this process ends, and its closing is
  // what ends the children.
  static const HANDLE job = [] {
    const HANDLE created = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return created;
  }();
  return job;
}

}  // namespace

std::filesystem::path own_program() {
  // Room for the longest path Windows allows, so the name is not cut off; resize then drops the
  // unused rest.
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path;
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::wstring>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE write_end = nullptr;
  if (!CreatePipe(&_output, &write_end, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed: " + std::to_string(GetLastError()));
  }
  SetHandleInformation(_output, HANDLE_FLAG_INHERIT, 0);  // only the child's end is handed on
  std::wstring command = L"\"" + program.wstring() + L"\"";
  // The quotes keep an argument with spaces in one piece. Nothing is escaped, so an argument must
  // not contain a quote or end in a backslash.
  for (const std::wstring& arg : args) command += L" \"" + arg + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &info);
  // Saved at once, since the CloseHandle below may overwrite it.
  const DWORD error = GetLastError();
  CloseHandle(write_end);  // the pipe ends when the child's copy closes
  if (!started) {
    CloseHandle(_output);
    throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
  }
  _process = info.hProcess;
  // In the job before it runs, so that it cannot outlive this process.
  const bool in_job = AssignProcessToJobObject(children_job(), _process);
  const DWORD job_error = GetLastError();
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  if (!in_job) {
    // A constructor that throws gets no destructor call, so the process and both handles are dealt
    // with here.
    kill();
    CloseHandle(_process);
    CloseHandle(_output);
    throw std::runtime_error("AssignProcessToJobObject failed: " + std::to_string(job_error));
  }
}

ChildProcess::~ChildProcess() {
  kill();
  CloseHandle(_process);
  CloseHandle(_output);
}

std::optional<std::string> ChildProcess::read_line() {
  for (;;) {
    // One read may bring half a line or several. With "held\r\nnext" pending, this returns "held"
    // and keeps "next".
    if (const auto end = _pending.find('\n'); end != std::string::npos) {
      std::string line = _pending.substr(0, end);
      _pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    char buffer[256];
    DWORD got = 0;
    // ReadFile fails once the write end is closed everywhere; text without a final line break is
    // then not returned.
    if (!ReadFile(_output, buffer, sizeof(buffer), &got, nullptr) || got == 0) return std::nullopt;
    _pending.append(buffer, got);
  }
}

std::optional<DWORD> ChildProcess::wait_for_exit() {
  if (WaitForSingleObject(_process, 60'000) != WAIT_OBJECT_0) return std::nullopt;
  DWORD status = 0;
  GetExitCodeProcess(_process, &status);
  return status;
}

void ChildProcess::kill() {
  // A process that has already ended keeps its own exit status.
  if (WaitForSingleObject(_process, 0) == WAIT_OBJECT_0) return;
  TerminateProcess(_process, 1);
  // TerminateProcess returns before the process is gone; after this wait, the locks it held can be
  // tested.
  WaitForSingleObject(_process, INFINITE);
}

}  // namespace vexling::testing
