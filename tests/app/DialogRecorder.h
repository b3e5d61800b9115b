/*
 * Installs a responder on construction and restores the previous one on destruction, so recorders
 * nest. Each request is appended to requests and answered with answer as it is when the dialog
 * appears.
 */
#pragma once

#include "QvrDialogs.h"

#include <QList>

// Answers every dialog while it lives and keeps what was asked or told.
class DialogRecorder
{
public:
    explicit DialogRecorder(bool answer = true)
        : m_previous(TQvrDialogs::SetResponder([this](const TQvrDialogs::Request &request) {
            requests.append(request);
            return this->answer;
        }))
        , answer(answer)
    {
    }
    ~DialogRecorder() { TQvrDialogs::SetResponder(m_previous); }

    QStringList texts() const
    {
        QStringList result;
        for (const TQvrDialogs::Request &request : requests)
            result << request.text;
        return result;
    }

private:
    TQvrDialogs::Responder m_previous;

public:
    bool answer;
    QList<TQvrDialogs::Request> requests;
};
