#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// What the whole-process benchmarks start a program with: headless, from the
// folder the build lays out, with a home of its own so that no run touches
// the user's settings or fonts. One home serves every run of a benchmark
// program.
class ProgramRun
{
public:
    ProgramRun()
    {
        const QString strHome = m_home.path();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("HOME"), strHome);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), strHome + QStringLiteral("/data"));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), strHome + QStringLiteral("/cache"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome + QStringLiteral("/runtime"));
        QDir(strHome).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(strHome + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    static ProgramRun& Shared()
    {
        static ProgramRun run;
        return run;
    }

    const QProcessEnvironment& Environment() const { return m_env; }

    // The benchmark's own folder, where the programs are started.
    static QString Folder() { return QCoreApplication::applicationDirPath(); }
    // A program named relative to that folder.
    static QString ProgramPath(const QString& strProgram) { return Folder() + QLatin1Char('/') + strProgram; }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};
