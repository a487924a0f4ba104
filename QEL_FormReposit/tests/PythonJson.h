#pragma once
// Runs a Python script (the system interpreter with openpyxl and dbfread) on
// files a test wrote and reads what it prints as JSON: how the tests read back
// workbooks and tables with a reader of their own. A script that fails or
// runs past its time (a minute unless told) fails the test and gives an empty document.

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

inline QJsonDocument PythonJson(const QString &script, const QStringList &args, int timeoutMs = 60000)
{
    QProcess python;
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON), QStringList{QStringLiteral("-c"), script} + args);
    if (!python.waitForFinished(timeoutMs) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}
