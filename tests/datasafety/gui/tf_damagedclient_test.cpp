/*
 * Tests TF_DamagedClient, the dialog that names a damaged client database and offers restoring a
 * backup, switching to another client or ending the program. Client names come from Mandanten.txt
 * in the program folder; a client without a line there is listed as "Mandant" and its number. The
 * answer's offer and mandant tell which way was chosen.
 */
#include "core/framefixture.h"
#include "datasafety/gui/tf_damagedclient.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using DamagedClientWindow = frametest::ProgramDirFixture;

// Texts of every entry of a combo box, in order.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// The window names the damage and offers the three ways out; each button
// gives its answer, the other client as chosen in the list.
TEST_F(DamagedClientWindow, EachButtonGivesItsWayOut) {
    // Names client 2 only, so client 4 appears under its number.
    writeBytes(ProgramDir + u"Mandanten.txt"_s, "02 Hausmeister Nord\r\n");
    const QString why = u"Die Datenbank\r/prog/Data0001/domvera.sqlite\rist beschädigt: Die Datei "
                        u"ist leer.\rSie bleibt unverändert. Bitte spielen Sie eine "
                        u"Datensicherung ein."_s;
    const struct {
        const char* what;
        // Restore and end give mandant 0 whatever is chosen; only the other-client button gives
        // the listed client, place 1 being client 4.
        int listed; // the client chosen in the list, by its place
        QPushButton* (TF_DamagedClient::*button)() const;
        DamagedClientOffer offer;
        int mandant;
        int result;
    } cases[] = {
        {"restore", 0, &TF_DamagedClient::restoreButton, DamagedClientOffer::Restore, 0,
         QDialog::Accepted},
        {"other client", 1, &TF_DamagedClient::otherButton, DamagedClientOffer::OtherClient, 4,
         QDialog::Accepted},
        {"end", 1, &TF_DamagedClient::endButton, DamagedClientOffer::EndProgram, 0,
         QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Client 1 is damaged; clients 2 and 4 are offered as the others.
        TF_DamagedClient form(1, why, {2, 4});
        EXPECT_EQ(form.windowTitle(), u"Datenbank beschädigt"_s);
        EXPECT_EQ(form.message()->text(),
                  QString(why).replace(u'\r', u'\n') + u"\n\nWas möchten Sie tun?"_s);
        EXPECT_EQ(form.restoreButton()->text(), u"Datensicherung von Mandant 1 &einspielen …"_s);
        EXPECT_EQ(items(form.clients()), (QStringList{u"Hausmeister Nord (wird neu angelegt)"_s,
                                                      u"Mandant 4 (wird neu angelegt)"_s}));
        form.clients()->setCurrentIndex(c.listed);
        (form.*c.button)()->click();
        EXPECT_EQ(form.result(), c.result);
        EXPECT_EQ(form.answer().offer, c.offer);
        EXPECT_EQ(form.answer().mandant, c.mandant);
    }
}

TEST_F(DamagedClientWindow, WithoutAnotherClientOnlyTheRestoreAndTheEndRemain) {
    // With no other client, the list and its button are disabled.
    TF_DamagedClient form(2, u"Die Datenbank ist beschädigt."_s, {});
    EXPECT_FALSE(form.otherButton()->isEnabled());
    EXPECT_FALSE(form.clients()->isEnabled());
    EXPECT_TRUE(form.restoreButton()->isEnabled());
    EXPECT_TRUE(form.endButton()->isEnabled());
    // Closed without a choice: the end.
    form.reject();
    EXPECT_EQ(form.answer().offer, DamagedClientOffer::EndProgram);
}

} // namespace
