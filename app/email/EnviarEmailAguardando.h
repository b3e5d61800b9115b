#pragma once

class QWidget;
class TQvrEnviarEmailBase;

// Sends on a worker thread while the wait window "Enviado e-mail... Aguarde" stays
// painted over `parent`, whose buttons and actions are off meanwhile. Returns what
// EnviarEmail returned; its messages stay in the sender.
bool EnviarEmailAguardando(TQvrEnviarEmailBase &sender, QWidget *parent);
