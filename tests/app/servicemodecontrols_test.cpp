// The maintenance controls shown only in service mode (the start parameter
// "+SM"): "del ObjArt" of both stock windows (from "Artikel" and from
// "Objekte" › "Lager") and "Erledigen" of the open items. In a normal start
// they stay hidden for a user who holds every right, also in the long-lived
// windows built before anyone logged in; with "+SM" they are there.
#include "core/gui/modaldriver.h"
#include "core/startup.h"
#include "drivingfixture.h"
#include "masterdata/gui/hosts/tf_listform.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class ServiceModeControls : public apptest::DrivingFixture {
protected:
    void TearDown() override {
        ReadCommandLineSwitches({});
        DrivingFixture::TearDown();
    }
    // As the program starts: the long-lived windows are built before the login.
    void start(const QStringList& parameters) {
        ReadCommandLineSwitches(parameters);
        forms.reset();
        CurrentUser = TUserRec();
        forms = std::make_unique<LongLivedForms>();
        logIn(rbAllRights);
    }
    // The shown list form of that class, activated as the window system does.
    static TF_ListForm* shownListForm(const QString& formClass) {
        TF_ListForm* form = FindListForm(formClass);
        if (!form || !form->isVisible())
            return nullptr;
        form->activate();
        return form;
    }
    static bool shownButton(QWidget& window, const QString& name) {
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->objectName() == name || b->text() == name)
                return b->isVisibleTo(&window);
        ADD_FAILURE() << "no button " << name.toStdString();
        return false;
    }
};

TEST_F(ServiceModeControls, AreShownOnlyWithThePlusSMSwitch) {
    const struct {
        const char* window;
        std::function<bool()> shown;
    } windows[] = {
        {"Artikel",
         [this] {
             dispatcher.run(u"ShowArtikelForm"_s);
             TF_ListForm* stock = shownListForm(u"TF_Artikel"_s);
             EXPECT_TRUE(stock);
             const bool shown = stock && shownButton(*stock, u"del ObjArt"_s);
             if (stock)
                 stock->hide();
             return shown;
         }},
        {"Objekte › Lager",
         [this] {
             dispatcher.run(u"TF_Objekt"_s);
             TF_ListForm* objects = shownListForm(u"TF_Objekt"_s);
             EXPECT_TRUE(objects);
             if (!objects)
                 return false;
             objects->button(u"Lager"_s)->click();
             TF_ListForm* stock = shownListForm(u"TF_Artikel"_s);
             EXPECT_TRUE(stock);
             const bool shown = stock && shownButton(*stock, u"del ObjArt"_s);
             if (stock)
                 stock->hide();
             objects->hide();
             return shown;
         }},
        {"Offene Posten",
         [this] {
             bool shown = false;
             WhenModalShown([&](QWidget* window) {
                 shown = shownButton(*window, u"btnErledigen"_s);
                 apptest::Dismiss(*window);
             });
             dispatcher.run(u"ShowOpostenForm"_s);
             return shown;
         }},
    };
    for (const bool service : {false, true}) {
        start(service ? QStringList{u"+SM"_s} : QStringList{});
        for (const auto& w : windows)
            EXPECT_EQ(w.shown(), service) << w.window << (service ? " with +SM" : " without +SM");
    }
}

} // namespace
