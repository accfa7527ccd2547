#pragma once

#include "datasafety/damagedclient.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// "Datenbank beschädigt": what the start-up found, with the ways out of it
// (a restore of the client's backups, another client, the end).
class TF_DamagedClient : public QDialog {
    Q_OBJECT
public:
    TF_DamagedClient(int mandant, const QString& why, const QList<int>& others,
                     QWidget* parent = nullptr);

    // The choice once the window closed; closed otherwise, the end.
    DamagedClientAnswer answer() const { return m_answer; }

    QLabel* message() const { return m_message; }
    QComboBox* clients() const { return m_clients; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* otherButton() const { return m_other; }
    QPushButton* endButton() const { return m_end; }

private:
    void choose(DamagedClientOffer offer);

    QLabel* m_message = nullptr;
    QComboBox* m_clients = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_other = nullptr;
    QPushButton* m_end = nullptr;
    QList<int> m_others;
    DamagedClientAnswer m_answer;
};

// Installs the window as the choice of the way out (DamagedClientWindowsRegistry).
void InstallDamagedClientWindow();
