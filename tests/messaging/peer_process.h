#pragma once
// A program of the end-to-end tests, started with QProcess and read line by
// line from its standard output; every wait is bounded.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <string>
#include <vector>

#include <csignal>

namespace convtaux::testing {

class PeerProcess {
public:
    // Programs that read commands end on "quit"; others on SIGTERM.
    enum class StopBy { Quit, Terminate };

    PeerProcess(const QString &program, const QStringList &args, const QString &folder,
                StopBy stopBy = StopBy::Quit)
        : stopBy_(stopBy)
    {
        process_.setProgram(program);
        process_.setArguments(args);
        process_.setWorkingDirectory(folder);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        started_ = process_.waitForStarted(5000);
    }
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    bool Started() const { return started_; }
    qint64 Pid() const { return process_.processId(); }

    void Write(const std::string &line)
    {
        process_.write((line + "\n").c_str());
        process_.waitForBytesWritten(1000);
    }

    // The next line that starts with `prefix` (lines before it are kept in
    // Lines()), or "" after `ms` milliseconds.
    std::string WaitForLine(const std::string &prefix, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (next_ < lines_.size()) {
                const std::string &line = lines_[next_++];
                if (line.rfind(prefix, 0) == 0)
                    return line;
            }
            const int left = ms - static_cast<int>(clock.elapsed());
            if (left <= 0 || !ReadMore(left))
                return {};
        }
    }

    // Waits until `count` lines starting with `prefix` have been seen.
    bool WaitForLines(const std::string &prefix, std::size_t count, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (CountLines(prefix) < count) {
            const int left = ms - static_cast<int>(clock.elapsed());
            if (left <= 0 || !ReadMore(left))
                return false;
        }
        return true;
    }

    std::size_t CountLines(const std::string &prefix) const
    {
        std::size_t n = 0;
        for (const std::string &line : lines_)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    const std::vector<std::string> &Lines() const { return lines_; }

    void Signal(int signal) { ::kill(static_cast<pid_t>(Pid()), signal); }

    // True once the program has ended (within `ms`); its output is kept.
    bool WaitForExit(int ms = 10000)
    {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(ms))
            return false;
        ReadAvailable();
        return true;
    }

    // Ends the program ("quit" or SIGTERM), then SIGKILL if it lingers.
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(Pid()), SIGCONT);
        if (stopBy_ == StopBy::Quit) {
            process_.write("quit\n");
            process_.closeWriteChannel();
        } else {
            process_.terminate();
        }
        if (!process_.waitForFinished(3000)) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
        ReadAvailable();
    }

private:
    bool ReadMore(int ms)
    {
        if (process_.bytesAvailable() == 0 && !process_.waitForReadyRead(ms))
            return false;
        ReadAvailable();
        return true;
    }
    void ReadAvailable()
    {
        partial_ += process_.readAllStandardOutput().toStdString();
        for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
    }

    StopBy stopBy_;
    QProcess process_;
    bool started_ = false;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string partial_;
};

} // namespace convtaux::testing
