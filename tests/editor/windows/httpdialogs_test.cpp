// The compile settings dialog and the proxy log-in, driven as a user drives
// them from inside their modal loops.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "editor/settings/httpconfig.h"
#include "editor/windows/httpprops.h"
#include "editor/windows/server.h"
#include "tests/editor/windows/dialogsteps.h"
#include "tests/support/runprogram.h"
#include "xml/xmlparent.h"

namespace {

// Runs the compile settings dialog and the proxy log-in against a fresh settings object for each
// test. A test first hands WhileShown the user's steps, then calls Execute, whose modal loop
// carries them out. The steps must end by pressing a button, since that is what lets Execute
// return. Checks on the controls therefore sit inside the steps, and checks on what was stored
// come after Execute.
class HttpDialogTest : public testing::Test {
  protected:
    HttpDialogTest() : Settings(THTTPConfig::Create(), &THTTPConfig::Free) {
        Settings->SetHost("main.example");
        Settings->SetAltHost("alt.example");
        Settings->SetUseProxy(false);
        Settings->SetProxy("proxy.example");
        Settings->SetPort(3128);
        Settings->SetUser("Aladdin");
        Settings->SetLocal(false);
        Settings->SetComDir("/opt/c51");
        Settings->SetDelete(true);
        // Cleared last, so that a set flag later on can only come from the dialog.
        Settings->SetModified(false);
    }
    std::unique_ptr<THTTPConfig, void (*)(THTTPConfig*)> Settings;
};

// Which controls may be used: host, alternative, proxy box, proxy, port,
// compiler folder, browse, remove box.
struct TEnabled {
    // The order matters: Enabled and the expected values in the tests fill these fields by
    // position.
    bool Host, AltHost, UseProxy, Proxy, Port, CompDir, Browse, Remove;
    bool operator==(const TEnabled&) const = default;
};

// isEnabled is also false when a parent widget is disabled, so this reads what the user could
// really operate.
TEnabled Enabled(const THTTPForm& form) {
    return {form.HostEdit->isEnabled(),     form.AltHostEdit->isEnabled(),
            form.UseProxy->isEnabled(),     form.ProxyEdit->isEnabled(),
            form.PrPortEdit->isEnabled(),   form.CompDirEdit->isEnabled(),
            form.BrowseButton->isEnabled(), form.RemoveTempCheckBox->isEnabled()};
}

TEST_F(HttpDialogTest, TheControlsFollowWebLocalAndTheProxyBox) {
    THTTPForm& form = HTTPForm();
    WhileShown(form, [&] {
        EXPECT_EQ(form.HostEdit->text(), "main.example");
        EXPECT_EQ(form.AltHostEdit->text(), "alt.example");
        EXPECT_EQ(form.ProxyEdit->text(), "proxy.example");
        EXPECT_EQ(form.PrPortEdit->text(), "3128");
        EXPECT_EQ(form.CompDirEdit->text(), "/opt/c51");
        EXPECT_TRUE(form.WebCompile->isChecked());
        EXPECT_TRUE(form.RemoveTempCheckBox->isChecked());
        EXPECT_EQ(Enabled(form), (TEnabled{true, true, true, false, false, false, false, false}));
        // The click goes near the left edge, onto the box itself, because the middle of a wide
        // check box may lie outside its clickable part.
        QTest::mouseClick(form.UseProxy, Qt::LeftButton, {}, QPoint(2, form.UseProxy->height() / 2));
        EXPECT_EQ(Enabled(form), (TEnabled{true, true, true, true, true, false, false, false}));
        // Local takes the proxy's fields with the server's, though the box stays checked.
        form.LocalCompile->click();
        EXPECT_TRUE(form.UseProxy->isChecked());
        EXPECT_EQ(Enabled(form), (TEnabled{false, false, false, false, false, true, true, true}));
        // Back on Web the proxy fields open again without another click, since the box kept its
        // check.
        form.WebCompile->click();
        EXPECT_EQ(Enabled(form), (TEnabled{true, true, true, true, true, false, false, false}));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(*Settings));
    // Cancel leaves the settings as they were.
    EXPECT_FALSE(Settings->GetModified());
    EXPECT_FALSE(Settings->GetUseProxy());
}

struct TPortCase {
    const char* Typed;
    int32_t Stored;
};

TEST_F(HttpDialogTest, OkStoresEveryControlAndThePortAsANumberReadsIt) {
    // Leading digits count and the rest is dropped: "12x" gives 12, while "abc" and "" give 0.
    // 99999 is above the highest TCP port and is still stored unchanged.
    const TPortCase rows[] = {{"8080", 8080}, {"abc", 0}, {"12x", 12}, {"", 0}, {"99999", 99999}};
    THTTPForm& form = HTTPForm();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed);
        // The previous row's OK left the flag set, which would hide a row that fails to set it.
        Settings->SetModified(false);
        WhileShown(form, [&] {
            Type(form.HostEdit, "new.example");
            Type(form.AltHostEdit, "");
            // Checked before the proxy and port are typed, as those fields are disabled without
            // it.
            form.UseProxy->setChecked(true);
            Type(form.ProxyEdit, "127.0.0.2");
            Type(form.PrPortEdit, row.Typed);
            // Local comes after the server and proxy fields and before the compiler folder,
            // because it disables the former and enables the latter.
            form.LocalCompile->click();
            Type(form.CompDirEdit, "/usr/local/c51");
            form.RemoveTempCheckBox->setChecked(false);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        ASSERT_TRUE(form.Execute(*Settings));
        EXPECT_TRUE(Settings->GetModified());
        EXPECT_EQ(Settings->GetHost(), "new.example");
        EXPECT_EQ(Settings->GetAltHost(), "");
        EXPECT_TRUE(Settings->GetUseProxy());
        EXPECT_EQ(Settings->GetProxy(), "127.0.0.2");
        EXPECT_EQ(Settings->GetPort(), row.Stored);
        EXPECT_TRUE(Settings->GetLocal());
        EXPECT_EQ(Settings->GetComDir(), "/usr/local/c51");
        EXPECT_FALSE(Settings->GetDelete());
        // The next showing starts from what was stored.
        Settings->SetLocal(false);
    }
}

TEST_F(HttpDialogTest, TheLogInKeepsThePasswordForTheRunOnly) {
    TServerForm& form = ServerForm();
    TTempFolder temp;
    Settings->SetPassword("old secret");
    WhileShown(form, [&] {
        EXPECT_EQ(form.UserEdit->text(), "Aladdin");
        EXPECT_EQ(form.PassEdit->text(), "old secret");
        EXPECT_EQ(form.PassEdit->echoMode(), QLineEdit::Password);
        // focusWidget names the form's own focus child, so this holds even if the window is not
        // the active one.
        EXPECT_EQ(form.focusWidget(), form.UserEdit);
        Type(form.UserEdit, "Sesame");
        Type(form.PassEdit, "open sesame");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(*Settings));
    EXPECT_EQ(Settings->GetUser(), "Sesame");
    EXPECT_EQ(Settings->GetPassword(), "open sesame");
    // The form outlives the showing, so the password must not remain in its field.
    EXPECT_TRUE(form.PassEdit->text().isEmpty());

    WhileShown(form, [&] {
        Type(form.PassEdit, "typed then cancelled");
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(*Settings));
    EXPECT_EQ(Settings->GetPassword(), "open sesame");

    // The settings file never holds it.
    const std::string file = temp / "config-http.xml";
    ASSERT_TRUE(Settings->WriteFile(file, TFileMode::Binary));
    const std::string written = ReadWholeFile(file);
    EXPECT_NE(written.find("Sesame"), std::string::npos);
    // The search is case-sensitive: the stored user name "Sesame" does not match, so a hit could
    // only come from the password "open sesame".
    EXPECT_EQ(written.find("sesame"), std::string::npos);
}

}  // namespace
