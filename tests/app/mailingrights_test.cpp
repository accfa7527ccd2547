// A mailing goes out for whoever may send it. A user who may only look at
// and print the addresses sends it from "Adressen" › "Mailing" › "Senden" as
// one who may do everything does: what the mailing writes on its way is the
// mailing's, the sending noted in the recipient's protocol and the mark of an
// address without a valid e-mail taken back. No rights box comes between,
// and the send list names the refused address, the recipient and the end.
#include "core/gui/modaldriver.h"
#include "drivingfixture.h"
#include "masterdata/gui/addresses/tf_mailing.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/mailsettings.h"
#include "masterdata/smtpmail.h"
#include "masterdata/smtpsink.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

constexpr int kMailingAdressBook = 62;
const QString kMailingRecipient = u"anna.schmidt@example.com"_s;

class MailingRights : public apptest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        m_savedTransport = SmtpTransport();
        // The marks of the working rows go; two addresses of their own are
        // marked, the second without a valid e-mail.
        const auto adress = open(u"Adress.DB"_s);
        for (adress->first(); !adress->eof(); adress->next()) {
            adress->edit();
            adress->field(u"A_Selected"_s).setValue(false);
            adress->post();
        }
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 901},
                                {u"A_Nr"_s, 901},
                                {u"A_Match"_s, u"SCHMIDT"_s},
                                {u"A_Email"_s, kMailingRecipient},
                                {u"A_Selected"_s, true}});
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 902},
                                {u"A_Nr"_s, 902},
                                {u"A_Match"_s, u"OHNE"_s},
                                {u"A_Email"_s, u"kaputt"_s},
                                {u"A_Selected"_s, true}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }
    void TearDown() override {
        SmtpTransport() = m_savedTransport;
        MailSettings = TMailSettings{};
        MailConfigured = false;
        DrivingFixture::TearDown();
    }
    void mark(int id) {
        const auto t = open(u"Adress.DB"_s);
        ASSERT_TRUE(t->locate({u"A_ID"_s}, {id}));
        t->edit();
        t->field(u"A_Selected"_s).setValue(true);
        t->post();
    }
    bool marked(int id) {
        const auto t = open(u"Adress.DB"_s);
        return t->locate({u"A_ID"_s}, {id}) && t->field(u"A_Selected"_s).asBooleanOr(false);
    }
    // The protocol rows as (address, kind, subject).
    QStringList protocol() {
        QStringList rows;
        const auto t = open(u"AdrProto.DB"_s);
        for (t->first(); !t->eof(); t->next())
            rows << u"%1 %2 %3"_s.arg(t->field(u"AP_Adr"_s).asIntegerOr(0))
                        .arg(t->field(u"AP_Art"_s).asIntegerOr(0))
                        .arg(t->field(u"AP_Text"_s).asStringOr(QString()));
        return rows;
    }

private:
    SmtpTransportSettings m_savedTransport;
};

TEST_F(MailingRights, WhoMaySendAMailingHasItNotedAndTheBadMarkTakenBack) {
    REQUIRE_SMTP_PEER();
    const struct {
        const char* who;
        quint8 rights;
    } cases[] = {{"who may only look and print", quint8(rbView | rbPrint)},
                 {"who may do everything", rbAllRights}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        mailtest::SmtpSink sink;
        ASSERT_TRUE(sink.ready()) << sink.errors().toStdString();
        SmtpTransport().port = sink.port;
        // The firm's access, as the mailing window loads it.
        MailSettings = TMailSettings{};
        MailSettings.host = u"127.0.0.1"_s;
        MailSettings.senderName = u"Büro"_s;
        MailSettings.senderAddress = u"buero@hausmeister.example"_s;
        ASSERT_TRUE(SaveMailSettings());
        open(u"AdrProto.DB"_s)->database()->emptyTable(u"AdrProto.DB"_s);
        for (const int id : {901, 902})
            mark(id);
        logInWith({{kMailingAdressBook, c.rights}});
        ASSERT_EQ(dispatcher.run(u"TF_Adress"_s), ModuleDispatcher::Outcome::Opened);
        TF_ListForm* adressen = FindListForm(u"TF_Adress"_s);
        ASSERT_TRUE(adressen);
        adressen->activate();
        adressen->table().refresh();
        answers.boxes.clear();
        QString sendList;
        bool seen = false;
        WhenModalShown([&](QWidget* modal) {
            auto* mailing = dynamic_cast<TF_Mailing*>(modal);
            if (!mailing) {
                ADD_FAILURE() << modal->metaObject()->className();
                apptest::Dismiss(*modal);
                return;
            }
            seen = true;
            mailing->Edit3->setText(u"Info"_s);
            mailing->btnSenden->click(); // "Versand notieren?" answered "Ja"
            sendList = mailing->Memo2->toPlainText();
            mailing->reject();
        });
        adressen->button(u"Mailing"_s)->click();
        ASSERT_TRUE(seen);

        QStringList boxes;
        for (const auto& box : answers.boxes)
            if (box.kind != Kind::Question)
                boxes << box.text;
        EXPECT_EQ(boxes, (QStringList{u"Wenn Ihre Internet-Verbindung nicht automatisch "
                                      u"gestartet\rwird, müssen Sie sie jetzt manuell "
                                      u"aktivieren!"_s,
                                      u"Nachricht wurde versendet"_s}));
        EXPECT_EQ(sendList, u"FEHLER in Adresse 902\n"_s + kMailingRecipient + u"\nVersand OK"_s);
        ASSERT_EQ(sink.count(), 1);
        EXPECT_EQ(sink.mail(1).recipients(),
                  (QStringList{u"buero@hausmeister.example"_s, kMailingRecipient}));
        EXPECT_EQ(protocol(), QStringList{u"901 2 Info"_s});
        EXPECT_TRUE(marked(901));
        EXPECT_FALSE(marked(902));
        adressen->deactivate();
        adressen->hide();
    }
}

} // namespace
