#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// Runs another program (LibreOffice, qpdf) as a child process in a process group of its own,
// so that stopping it stops whatever it started too (LibreOffice's launcher starts the
// office itself as its child).
namespace ChildProgram {

struct Result {
    int exitCode = -1;
    QByteArray errors; // what it wrote to its standard error, the last few kilobytes
};

// The first executable of `names` found on PATH; empty when none is.
QString find(const QStringList& names);

// Runs `program` to its end. `going()` is asked several times a second and stops the run
// (AppError `stopped`) when false, or with the error it throws; past `limit` the run is
// stopped too (AppError `tooLong`), and a program that cannot start gives AppError
// `notStarted`.
Result run(const QString& program, const QStringList& arguments, std::chrono::milliseconds limit,
           const std::function<bool()>& going, const QString& notStarted, const QString& tooLong,
           const QString& stopped);

} // namespace ChildProgram
