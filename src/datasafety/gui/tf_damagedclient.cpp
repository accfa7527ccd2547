/*
 * Shows the damaged-database message that start-up found for one client and offers three ways out:
 * restoring that client's backups, starting another client picked from a combo box, or ending the
 * program. Each button goes through choose, which records the offer in m_answer, and for another
 * client its number, before closing the dialog. InstallDamagedClientWindow registers a function
 * that runs the dialog modally and returns that answer.
 */
#include "datasafety/gui/tf_damagedclient.h"

#include "core/messages/manuals.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TF_DamagedClient::TF_DamagedClient(int mandant, const QString& why, const QList<int>& others,
                                   QWidget* parent)
    : QDialog(parent), m_others(others) {
    setObjectName(u"TF_DamagedClient"_s);
    setWindowTitle(u"Datenbank beschädigt"_s);
    auto* layout = new QVBoxLayout(this);

    // Carriage returns in the reason become line feeds so that the label breaks the lines.
    m_message =
        new QLabel(QString(why).replace(u'\r', u'\n') + u"\n\nWas möchten Sie tun?"_s, this);
    m_message->setObjectName(u"Message"_s);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);
    layout->addSpacing(8);

    m_restore =
        new QPushButton(u"Datensicherung von Mandant %1 &einspielen …"_s.arg(mandant), this);
    m_restore->setObjectName(u"Restore"_s);
    m_restore->setToolTip(u"Öffnet die Wiederherstellung mit den Sicherungen dieses Mandanten "
                          u"(Anmeldung mit dem Recht „Daten-Restauration“)."_s);
    layout->addWidget(m_restore);

    auto* otherRow = new QHBoxLayout;
    m_other = new QPushButton(u"Anderen &Mandanten starten:"_s, this);
    m_other->setObjectName(u"OtherClient"_s);
    m_clients = new QComboBox(this);
    m_clients->setObjectName(u"Clients"_s);
    for (const int other : others)
        m_clients->addItem(StartClientChoiceText(other), other);
    // With no other client both controls are disabled, so OtherClient can never be chosen from an
    // empty combo box.
    m_other->setEnabled(!others.isEmpty());
    m_clients->setEnabled(!others.isEmpty());
    otherRow->addWidget(m_other);
    otherRow->addWidget(m_clients, 1);
    layout->addLayout(otherRow);

    auto* bottom = new QHBoxLayout;
    auto* info = new QPushButton(u"&?Info?"_s, this);
    // Keeps Enter from opening the manual; Enter goes to the restore button, which is made the
    // default below.
    info->setAutoDefault(false);
    connect(info, &QPushButton::clicked, this, [] { ShowHandbuchPage(u"datensicherung.html"_s); });
    m_end = new QPushButton(u"Programm &beenden"_s, this);
    m_end->setObjectName(u"End"_s);
    bottom->addWidget(info);
    bottom->addStretch();
    bottom->addWidget(m_end);
    layout->addLayout(bottom);

    connect(m_restore, &QPushButton::clicked, this,
            [this] { choose(DamagedClientOffer::Restore); });
    connect(m_other, &QPushButton::clicked, this,
            [this] { choose(DamagedClientOffer::OtherClient); });
    connect(m_end, &QPushButton::clicked, this, [this] { choose(DamagedClientOffer::EndProgram); });
    m_restore->setDefault(true);
    setMinimumWidth(520);
}

void TF_DamagedClient::choose(DamagedClientOffer offer) {
    m_answer.offer = offer;
    // Only OtherClient carries a client number; the other offers store 0.
    m_answer.mandant =
        offer == DamagedClientOffer::OtherClient ? m_clients->currentData().toInt() : 0;
    // Ending the program rejects the dialog and the other offers accept it; the installed function
    // ignores the exec result and returns the recorded answer either way.
    if (offer == DamagedClientOffer::EndProgram)
        reject();
    else
        accept();
}

void InstallDamagedClientWindow() {
    DamagedClientWindowsRegistry().choose = [](int mandant, const QString& why,
                                               const QList<int>& others) {
        TF_DamagedClient form(mandant, why, others);
        form.exec();
        return form.answer();
    };
}
