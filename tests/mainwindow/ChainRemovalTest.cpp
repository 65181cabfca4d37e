// An effect holding a long chain of Blurs (nodes whose kinds follow their links) taken away by
// each road the window has: File > New, Open over it, closing the window, Edit > Delete, and the
// Delete's Undo and Redo. Each road settles a node's kinds once at most, not once a node gone
// (which cost the square of the chain's length).

#include "MainWindowFixture.h"

#include "app/HostileFiles.h"

#include "app/KelNGObject.h"
#include "app/TwCore.h"
#include "effects/BaseGeneratorNode.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Terminal.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QFile>
#include <QUndoStack>

namespace MainWindowTest {
namespace {

constexpr int kBlurs = 60;

class ChainRemoval : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        path = dir.filePath(QStringLiteral("chain.vyxsg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(HostileFiles::stackedProject(1, kBlurs + 2, false, HostileFiles::blurNode())), 0);
        file.close();
        ASSERT_NO_FATAL_FAILURE(openChain());
    }

    // Opens the chain's project and checks it came whole, every Blur carrying colour.
    void openChain()
    {
        QString openPath = path;
        window->openNodeGraph(core()->rootGraph(), openPath);
        settle();
        ASSERT_EQ(core()->objectList().size(), 1);
        expectChainWhole(core()->objectList().first());
    }

    void expectChainWhole(KelNGObject* object)
    {
        ASSERT_NE(object, nullptr);
        int blurs = 0;
        for (KelNodes::Node* node : object->graph()->nodes()) {
            auto* blur = dynamic_cast<KelVyxNodes::BaseGeneratorNode*>(node);
            if (!blur)
                continue;
            ++blurs;
            EXPECT_EQ(blur->outputTerminal()->outputMask() & 6u, 4u) << "a Blur of the chain carries colour";
            EXPECT_EQ(blur->inputTerminal()->numConnections(), 1);
        }
        EXPECT_EQ(blurs, kBlurs);
    }

    // How many times nodes' kinds were settled since the last call.
    quint64 settlingsSince()
    {
        const quint64 now = KelVyxNodes::BaseGeneratorNode::kindSettlings();
        const quint64 counted = now - last;
        last = now;
        return counted;
    }

    QString path;
    quint64 last = 0;
};

TEST_F(ChainRemoval, NewAndOpenOverTheChainSettleEachNodeOnceAtMost)
{
    core()->setModified(false);
    settlingsSince();
    window->form()->actionNew->trigger();
    EXPECT_LE(settlingsSince(), quint64(kBlurs)) << "File > New";
    EXPECT_TRUE(core()->objectList().isEmpty());
    settle();

    ASSERT_NO_FATAL_FAILURE(openChain());
    core()->setModified(false);
    settlingsSince();
    QString openPath = path;
    window->openNodeGraph(core()->rootGraph(), openPath);
    // The chain opened again settles once, the one it replaces not at all.
    EXPECT_LE(settlingsSince(), quint64(kBlurs)) << "Open over the project";
    settle();
    ASSERT_EQ(core()->objectList().size(), 1);
    expectChainWhole(core()->objectList().first());
}

TEST_F(ChainRemoval, DeleteOfTheEffectItsUndoAndRedoSettleEachNodeOnceAtMost)
{
    KelNGObject* effect = core()->objectList().first();
    core()->setSelectedObject(effect);
    settle();
    settlingsSince();
    window->form()->actionDelete->trigger();
    EXPECT_LE(settlingsSince(), quint64(kBlurs)) << "Edit > Delete";
    settle();
    ASSERT_TRUE(core()->objectList().isEmpty());
    ASSERT_EQ(core()->undoStack()->count(), 1);

    settlingsSince();
    window->undoAction()->trigger();
    EXPECT_LE(settlingsSince(), quint64(kBlurs)) << "its Undo";
    settle();
    ASSERT_EQ(core()->objectList().size(), 1);
    expectChainWhole(core()->objectList().first());

    settlingsSince();
    window->redoAction()->trigger();
    EXPECT_LE(settlingsSince(), quint64(kBlurs)) << "its Redo";
    settle();
    EXPECT_TRUE(core()->objectList().isEmpty());
}

TEST_F(ChainRemoval, ClosingTheWindowSettlesEachNodeOnceAtMost)
{
    core()->setModified(false);
    settlingsSince();
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_LE(settlingsSince(), quint64(kBlurs)) << "closing the window";
}

} // namespace
} // namespace MainWindowTest
