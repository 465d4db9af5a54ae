#pragma once

#include "document/CProgramInstance.h"

#include <QThread>

#include <atomic>

// A program that runs with a grammar file, as far as a later start can tell:
// its claim lives in a thread of its own with an event loop, so that a start
// in the test's thread can ask it and wait for the answer.
class RunningProgram
{
public:
    RunningProgram(const QString& strGrammarFile, const QString& strStateFolder)
    {
        m_thread.start();
        m_pInstance = new CProgramInstance(strGrammarFile, strStateFolder);
        m_pInstance->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_pInstance,
            [this] {
                m_claim = m_pInstance->ClaimGrammarFile();
                QObject::connect(m_pInstance, &CProgramInstance::ShowRequested, m_pInstance,
                                 [this] { ++m_nShown; });
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningProgram() { End(); }

    // The program ends: its lock and its server go.
    void End()
    {
        if (!m_thread.isRunning())
            return;
        QMetaObject::invokeMethod(
            m_pInstance, [this] { delete m_pInstance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    CProgramInstance::Claim Claim() const { return m_claim; }
    int Shown() const { return m_nShown; }

private:
    QThread m_thread;
    CProgramInstance* m_pInstance = nullptr;
    CProgramInstance::Claim m_claim = CProgramInstance::Claim::Unreachable;
    std::atomic<int> m_nShown{0};
};
