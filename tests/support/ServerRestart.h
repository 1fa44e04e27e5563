#pragma once

// Restarting the test server's cluster (scripts/test-server.sh) under a
// station that stays open. The test target defines TEST_SERVER_SCRIPT, the
// path of the script.

#include "db/ConnectionString.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The folder of the test server's cluster: the host of KELVO_TEST_SERVER is
// the folder of its socket, which is the folder test-server.sh was given.
// Empty when the server is not a cluster of the script on this machine.
inline QString ClusterFolder()
{
    const QString host = db::ConnectionString::parse(qEnvironmentVariable("KELVO_TEST_SERVER")).value("Server");
    return QFileInfo(host + "/data/postmaster.pid").exists() ? host : QString();
}

// The command line that stops the cluster at once (as a restart at a site
// ends every session) and starts it again.
inline QStringList RestartCommand()
{
    return {QStringLiteral(TEST_SERVER_SCRIPT), QStringLiteral("restart"), ClusterFolder()};
}

// Restarts the cluster and waits until it accepts connections again.
inline void RestartServer()
{
    QProcess script;
    script.start(QStringLiteral("bash"), RestartCommand());
    QVERIFY(script.waitForFinished(120000));
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
        script.readAllStandardError().constData());
}
