#pragma once

#include <QWidget>

// Splash window shown while the program finishes starting.
class TFrmApresentacao : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmApresentacao(QWidget *parent = nullptr);
};
