#pragma once

// One test of this test executable run again in processes of its own, each handing what it
// made back through a file: what depends on the process (Qt's hash seed, new at every start of
// a program) differs between them, as it differs between two starts of the program.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SeparateRuns {

// Names the file a test run by `outputs` hands its bytes to; unset in an ordinary run.
inline constexpr char kOutputVariable[] = "VYX_TEST_HANDED_BYTES";

// True when this process is one of `outputs`' runs; `bytes` are then handed back.
inline bool hand(QByteArray const& bytes)
{
    QString const path = qEnvironmentVariable(kOutputVariable);
    if (path.isEmpty())
        return false;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    EXPECT_EQ(file.write(bytes), bytes.size());
    return true;
}

// Runs the test `name` ("Suite.Test") in `count` new processes of this executable, one after
// the other, each to its end, and gives what each handed back (empty for a run that failed or
// handed nothing).
inline QList<QByteArray> outputs(QString const& name, int count)
{
    QList<QByteArray> handed;
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    QString const executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    for (int run = 0; run < count; ++run) {
        QString const path = folder.filePath(QStringLiteral("run-%1").arg(run));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kOutputVariable), path);
        // A fixed seed would make every run alike.
        environment.remove(QStringLiteral("QT_HASH_SEED"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(executable, {QStringLiteral("--gtest_filter=") + name});
        EXPECT_TRUE(process.waitForFinished(-1)) << qPrintable(name);
        QByteArray const log = process.readAll();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.constData();
        EXPECT_EQ(process.exitCode(), 0) << log.constData();
        QFile file(path);
        handed.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return handed;
}

} // namespace SeparateRuns
