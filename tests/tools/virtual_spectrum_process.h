#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The virtual_spectrum executable run as a child process, its output captured. The child is
// killed (by its own id) and reaped when this object goes, if it has not ended by then.
class TVirtualSpectrumProcess {
  public:
    // extraEnvironment holds NAME=value entries added to this process's environment.
    explicit TVirtualSpectrumProcess(const std::vector<std::string>& args,
                                     const std::vector<std::string>& extraEnvironment = {});
    ~TVirtualSpectrumProcess();
    TVirtualSpectrumProcess(const TVirtualSpectrumProcess&) = delete;
    TVirtualSpectrumProcess& operator=(const TVirtualSpectrumProcess&) = delete;

    // The link appears once the port is ready. False when it has not appeared within the
    // timeout or the child has ended first.
    bool WaitForLink(const std::string& path, std::chrono::milliseconds timeout);
    // The exit code; -1 when the child had to be killed at the timeout, 128 + n when a
    // signal n ended it.
    int Wait(std::chrono::milliseconds timeout);
    // Asks the child to stop (SIGTERM), as Ctrl-C or a closing terminal would.
    void Terminate();

    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

  private:
    void Drain(int timeoutMs);
    bool Reap(int options);

    pid_t pid_ = -1;
    int status_ = 0;
    int outPipe_ = -1;
    int errPipe_ = -1;
    std::string out_;
    std::string err_;
};
