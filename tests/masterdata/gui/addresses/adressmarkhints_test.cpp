// The address book's commands over the marked addresses answer a missing
// mark with a hint: shown once as an error box, and not kept in the log as a
// fault of the database, for whoever may reach them (a user who may only
// look and print, too).
#include "masterdata/gui/addresses/adressform.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/tableformfixture.h"
#include "masterdata/serienbrief.h"
#include "platform/widgets/userprompts.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class AdressMarkHints : public formtest::ListFormTest {
protected:
    void SetUp() override {
        ListFormTest::SetUp();
        m_savedPrint = SetSerienbriefPrint([](bool, const QString&, const QString&) {});
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { shown.append(m); });
        widgets::setErrorLogger([this](widgets::ErrorKind, const QString& m) { logged.append(m); });
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1},
                                {u"A_Nr"_s, 1},
                                {u"A_Email"_s, u"anna.schmidt@example.com"_s},
                                {u"A_Selected"_s, false}});
    }
    void TearDown() override {
        widgets::setErrorLogger({});
        widgets::setErrorPresenter({});
        SetSerienbriefPrint(m_savedPrint);
        ListFormTest::TearDown();
    }
    QAction* entry(const QString& caption) const {
        for (QAction* a : form->contextMenu() ? form->contextMenu()->actions() : QList<QAction*>{})
            if (a->text() == caption)
                return a;
        return nullptr;
    }

    QStringList shown;
    QStringList logged;

private:
    SerienbriefPrint m_savedPrint;
};

TEST_F(AdressMarkHints, NoMarkIsAHintShownAndNotLogged) {
    const struct {
        const char* name;
        quint8 rights; // of the address book, function 62
        std::function<void()> reach;
    } cases[] = {
        {"Mailing, who may only look and print", quint8(rbView | rbPrint),
         [this] { form->button(u"Mailing"_s)->click(); }},
        {"Mailing, who may do everything", rbAllRights,
         [this] { form->button(u"Mailing"_s)->click(); }},
        {"Serienbrief", quint8(rbView | rbPrint),
         [this] { form->button(u"Serienbrief"_s)->click(); }},
        {"Gewählte speichern", quint8(rbView | rbExport),
         [this] { entry(u"Gewählte speichern"_s)->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentUser = TUserRec();
        grant(62, c.rights);
        showForm(AdressFormDecl());
        shown.clear();
        logged.clear();
        c.reach();
        EXPECT_EQ(shown, QStringList{u"Es sind keine Sätze markiert!"_s});
        EXPECT_TRUE(logged.isEmpty()) << logged.join(u" | "_s).toStdString();
        form.reset();
    }
}

} // namespace
