#include "childprogram.h"

#include "common/apperror.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

namespace ChildProgram {
namespace {

constexpr int kTick = 100; // milliseconds
constexpr qsizetype kKeptErrors = 4096;

// Stops the child's whole process group (named by the child, which leads it and is not
// waited for yet, so the number is still the group's) and waits for the child.
void stop(QProcess& process, qint64 group) {
    if (group > 1)
        ::kill(-static_cast<pid_t>(group), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

QString find(const QStringList& names) {
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

Result run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit,
           const std::function<bool()>& going, const QString& notStarted, const QString& tooLong,
           const QString& stopped) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(30000))
        throw AppError(notStarted);
    const qint64 group = process.processId();

    Result result;
    QElapsedTimer clock;
    clock.start();
    try {
        while (!process.waitForFinished(kTick)) {
            result.errors = (result.errors + process.readAllStandardError()).right(kKeptErrors);
            if (process.state() == QProcess::NotRunning)
                break;
            if (going && !going())
                throw AppError(stopped);
            if (clock.elapsed() > limit.count())
                throw AppError(tooLong);
        }
    } catch (...) {
        stop(process, group);
        throw;
    }
    result.errors = (result.errors + process.readAllStandardError()).right(kKeptErrors);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace ChildProgram
