// The account dialog's remember box and the progress dialog's bar.

#include "MemoryKeyring.h"
#include "app/PipeWatcher.h"

#include "web/TwCheckUserAccountDialog.h"
#include "web/TwProgressDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Both passes build their own settings, keyring and dialog and differ only in how the dialog
// closes, so every expectation after the close must hold for accept and reject alike.
TEST(AccountDialogTest, UncheckingForgetsTheAccountAtOnceWhateverCloses)
{
    for (bool const accept : {false, true}) {
        QSettings settings;
        settings.setValue(QStringLiteral("UserAccount::Login"), QStringLiteral("devs"));
        MemoryKeyring keyring;
        // The keyring starts out holding a key, so the later check that it holds no value shows
        // that the dialog removed it, not that nothing was ever stored.
        keyring.stored = QStringLiteral("key");
        TwCheckUserAccountDialog dialog(nullptr, &keyring);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Check User Information"));
        EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dialog.rememberAccountCheckBox()->isChecked());
        dialog.userEdit()->setText(QStringLiteral("devs"));
        dialog.passwordEdit()->setText(QStringLiteral("key"));
        dialog.rememberAccountCheckBox()->setChecked(true);
        // Checking stores nothing by itself.
        EXPECT_EQ(keyring.removals, 0);
        // Checking and then unchecking leaves the removal to the unchecking: the single removal
        // counted after the close comes from here, and closing adds no second one.
        dialog.rememberAccountCheckBox()->setChecked(false);
        accept ? dialog.accept() : dialog.reject();
        EXPECT_TRUE(dialog.userEdit()->text().isEmpty());
        EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());
        EXPECT_FALSE(settings.contains(QStringLiteral("UserAccount::Login")));
        EXPECT_FALSE(keyring.stored.has_value());
        EXPECT_EQ(keyring.removals, 1);
    }
}

TEST(AccountDialogTest, WithoutKeyringTheBoxIsDisabledAndSaysWhy)
{
    TwCheckUserAccountDialog dialog(nullptr);
    dialog.userEdit()->setText(QStringLiteral("kept"));
    dialog.rememberAccountCheckBox()->setChecked(true);
    // The reason arrives while the box is checked, so the test also sees that marking remembering
    // as unavailable unchecks the box. The unchecking must not clear the edits the way a user's
    // unchecking does.
    dialog.setRememberUnavailable(QStringLiteral("no secret service"));
    EXPECT_FALSE(dialog.rememberAccountCheckBox()->isChecked());
    EXPECT_FALSE(dialog.rememberAccountCheckBox()->isEnabled());
    EXPECT_TRUE(dialog.rememberAccountCheckBox()->toolTip().contains(QStringLiteral("no secret service")));
    // Disabling is no user's unchecking: the entered name stays.
    EXPECT_EQ(dialog.userEdit()->text(), QStringLiteral("kept"));
}

// The keyring's reason is outside text: in the box's tool tip it shows as its characters, cut,
// and a picture it names is never opened. The picture's path is short, so that the markup is
// shown whole under any temporary folder.
TEST(AccountDialogTest, TheKeyringsReasonIsShownAsPlainText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The picture markup points at this pipe, so an attempt to load the picture would show up as
    // an open in readerOpens, which must stay at 0.
    PipeWatcher pipe(folder.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(pipe.isValid());
    const QString markup = QStringLiteral("<img src=\"%1\">").arg(pipe.shortPath());
    // These are the bare markup, the markup after bold tags and an ampersand, and the markup
    // followed by 50 new lines and 1 << 20 = 1048576 characters, which is what forces the cut to
    // 2000.
    const QString reasons[] = {markup, QStringLiteral("<b>bold</b> & ") + markup,
                               markup + QStringLiteral("\n").repeated(50) + QStringLiteral("x").repeated(1 << 20)};
    for (QString const& reason : reasons) {
        TwCheckUserAccountDialog dialog(nullptr);
        dialog.setRememberUnavailable(reason);
        const QString tip = dialog.rememberAccountCheckBox()->toolTip();
        EXPECT_LE(tip.size(), 2000);
        // A rich-text tip is turned back into what a reader would see. Either way the markup must
        // still read as literal characters, so it was escaped and not rendered.
        const QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        EXPECT_TRUE(shown.contains(markup)) << shown.left(200).toStdString();
        // Really showing and hiding the tip covers the text as the tool tip displays it, not just
        // the string that was set.
        QToolTip::showText(QPoint(10, 10), tip, dialog.rememberAccountCheckBox());
        QToolTip::hideText();
    }
    EXPECT_EQ(pipe.readerOpens(), 0);
}

TEST(ProgressDialogTest, TheBarTruncatesTheFractionAndStartsAt24)
{
    TwProgressDialog withBar(nullptr, true);
    EXPECT_TRUE(withBar.progressBarShown());
    EXPECT_EQ(withBar.progressValue(), 24);
    EXPECT_EQ(withBar.windowTitle(), QStringLiteral("Dialog"));
    withBar.started();
    EXPECT_TRUE(withBar.isVisible());
    // After the reset the bar is below its range, which here means it shows no value.
    EXPECT_LT(withBar.progressValue(), 0); // reset: nothing shown
    struct Case
    {
        double fraction;
        int shown;
    };
    // The first argument stays at 0.9 and only the fraction varies. 0.999 shows 99, so the
    // fraction is truncated: rounding would give 100.
    for (Case const c : {Case{0.5, 50}, Case{0.999, 99}, Case{0.0, 0}, Case{1.0, 100}}) {
        withBar.completePercentChanged(0.9, c.fraction);
        EXPECT_EQ(withBar.progressValue(), c.shown) << c.fraction;
    }
    withBar.completePercentChanged(0.9, 0.25);
    // Completion shows 100 even though the last fraction given was 0.25.
    withBar.completed();
    EXPECT_EQ(withBar.progressValue(), 100);
    withBar.statusChanged(QStringLiteral("Working"));
    EXPECT_EQ(withBar.statusText(), QStringLiteral("Working"));
    EXPECT_FALSE(withBar.cancelationRequested());

    TwProgressDialog withoutBar(nullptr, false);
    EXPECT_FALSE(withoutBar.progressBarShown());
}

} // namespace
