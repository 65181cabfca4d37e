// A project and a template as the program saves them are the same bytes in every start of the
// program, read back whole, and save again to the same bytes: under version control a save
// that changed nothing changes no line.

#include "AppTestSupport.h"
#include "CoreTestGraphs.h"
#include "SeparateRuns.h"
#include "TemplateStoreTestSupport.h"

#include "app/KelAdjective.h"
#include "app/KelAttribute.h"
#include "app/KelNGObject.h"
#include "app/KelTemplate.h"
#include "app/ProjectDocument.h"
#include "app/TwCore.h"
#include "app/TwNodeGraphIOCallbacks.h"
#include "app/TwTemplateContainer.h"
#include "effects/VyxNodeGraph.h"
#include "io/XmlDocumentDepth.h"
#include "io/XmlDocumentWriter.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTreeWidget>

#include <memory>

namespace {

// A text the editor keeps as it is typed: every character an XML writer must escape.
QString const kTypedText = QStringLiteral("#12ab9f \"quoted\" 'single' <b> & ]]>\nnext line\ttab\r\n \u00e9\u6f22");
QString const kSavedTemplateUuid = QStringLiteral("{d0000000-0000-4000-8000-000000000004}");

// The first line where two documents differ, with its number; empty when they are the same.
std::string differingLine(QByteArray const& a, QByteArray const& b)
{
    QList<QByteArray> const x = a.split('\n');
    QList<QByteArray> const y = b.split('\n');
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        if (x.value(i) != y.value(i))
            return "line " + std::to_string(i + 1) + ":\n" + x.value(i).toStdString() + "\n" + y.value(i).toStdString();
    }
    return {};
}

// The editor's state of a node picture, with a colour name typed by hand.
void placeNode(KelNodes::Node* node, double x, double y)
{
    QMap<QString, QVariant>& settings = node->paramContainer()->auxData();
    settings.insert(QStringLiteral("posX"), x);
    settings.insert(QStringLiteral("posY"), y);
    settings.insert(QStringLiteral("hasCustomNodeColor"), true);
    settings.insert(QStringLiteral("customNodeColor"), kTypedText);
    settings.insert(QStringLiteral("previewIsExpanded"), false);
    settings.insert(QStringLiteral("terminalsAreExpanded"), true);
}

// Nodes with parameters and editor state, links, and an effect inside an effect.
void fillEffect(KelVyxNodes::VyxNodeGraph* effect, int shape)
{
    effect->setName(kTypedText + QString::number(shape));
    KelNodes::Node* blur = effect->addNode(QStringLiteral("operator.blur"), -1);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->paramContainer()->setIntParam(QStringLiteral("radius"), 7 + shape), 0);
    ASSERT_NE(effect->addNode(QStringLiteral("generator.noise"), -1), nullptr);
    for (int i = 0; i < effect->nodes().size(); ++i)
        placeNode(effect->nodes().at(i), 10.25 * i - shape, -3.5 * i);
    placeNode(effect, shape, shape + 0.5);
}

class SavedProjectBytes : public ::testing::Test
{
protected:
    SavedProjectBytes() { window.setCore(&core); }

    void build()
    {
        for (int shape = 0; shape < 3; ++shape) {
            KelVyxNodes::VyxNodeGraph* effect = CoreTest::addEffect(core.rootGraph());
            fillEffect(effect, shape);
            if (shape == 1)
                fillEffect(CoreTest::addEffect(effect), 10);
            core.addObjectFromNodeGraph(effect);
        }
        core.cancelRender();
        // In evaluation order, as every render leaves the graph and a load makes it.
        core.rootGraph()->update();
    }

    AppTest::RecordingMainWindow window;
    TwCore core{&window};
};

// The project read into a graph of its own, with the editor's node attributes, and saved again.
QByteArray savedAgain(QByteArray const& project, QString* colour)
{
    QDomDocument document;
    EXPECT_TRUE(KelUtils::setXmlContent(document, project));
    KelVyxNodes::VyxNodeGraph root(nullptr);
    {
        TwNodeGraphIOCallbacks callbacks(nullptr, false);
        TwNodeGraphIOCallbacks::Scope hooks(&root, &callbacks, false, true);
        EXPECT_EQ(root.load(document.documentElement(), true, KelNodes::LoadAllConnections, nullptr, nullptr), 0);
    }
    for (KelNodes::Node* node : root.nodes()) {
        if (node->toNodeGraph()) {
            *colour = node->paramContainer()->auxData().value(QStringLiteral("customNodeColor")).toString();
            break;
        }
    }
    return ProjectDocument::bytes(nullptr, &root);
}

} // namespace

// Run on its own by the test below, it hands the project's bytes back.
TEST_F(SavedProjectBytes, AProjectReadBackSavesAgainToTheSameBytes)
{
    build();
    QByteArray const bytes = ProjectDocument::bytes(&core, core.rootGraph());
    ASSERT_FALSE(bytes.isEmpty());
    QString colour;
    EXPECT_EQ(differingLine(savedAgain(bytes, &colour), bytes), "");
    EXPECT_EQ(colour, kTypedText);
    EXPECT_TRUE(bytes.contains("<connection node_uid1=\"")) << bytes.constData();
    SeparateRuns::hand(bytes);
}

TEST(SavedProjectBytesInEveryStart, TheSameProjectIsTheSameBytesInEveryStartOfTheProgram)
{
    QList<QByteArray> const saved =
        SeparateRuns::outputs(QStringLiteral("SavedProjectBytes.AProjectReadBackSavesAgainToTheSameBytes"), 4);
    ASSERT_EQ(saved.size(), 4);
    ASSERT_FALSE(saved.first().isEmpty());
    for (QByteArray const& bytes : saved)
        EXPECT_EQ(differingLine(bytes, saved.first()), "");
}

// Run on its own by the test below, it hands the template file's bytes back.
TEST(SavedTemplateBytes, ASavedTemplateReadBackSavesAgainToTheSameBytes)
{
    AppTest::ScopedDataHome home;
    ASSERT_TRUE(home.makeTemplateFolders());
    StoreTest::PreviewScope preview;
    QTreeWidget filterTree;
    QTreeWidget specialFXTree;
    filterTree.setColumnCount(2);
    specialFXTree.setColumnCount(2);
    TwTemplateContainer store{nullptr, nullptr};
    store.loadObjectTemplates();
    store.setFilterBrowserTreeWidget(&filterTree);
    store.setSpecialFXBrowserTreeWidget(&specialFXTree);

    KelVyxNodes::VyxNodeGraph projectRoot(nullptr);
    KelVyxNodes::VyxNodeGraph* effect = CoreTest::addEffect(&projectRoot);
    fillEffect(effect, 0);
    auto object = std::make_unique<KelNGObject>(effect);
    auto* record = new KelTemplate;
    record->setUuid(kSavedTemplateUuid);
    record->setName(effect->name());
    record->setDescription(kTypedText);
    record->setTags(kTypedText);
    record->setInterfaces({QStringLiteral("one"), QStringLiteral("two")});
    KelAdjective* adjective = record->addAdjective();
    adjective->setName(kTypedText);
    adjective->setGroupName(QStringLiteral("Group"));
    // Its attributes under fixed uuids instead of the fresh one it came with.
    for (QString const& uuid : adjective->attributes().keys())
        adjective->removeAttribute(uuid);
    for (int index = 0; index < 2; ++index) {
        KelAttribute attribute(KelAttribute::NodeParameterAttribute);
        attribute.setValue(QStringLiteral("uuid"), QStringLiteral("{e0000000-0000-4000-8000-00000000000%1}").arg(index));
        attribute.setValue(QStringLiteral("name"), kTypedText);
        attribute.setValue(QStringLiteral("index"), index);
        attribute.setValue(QStringLiteral("scale"), 0.25);
        adjective->setAttribute(attribute);
    }
    object->setObjectTemplate(record);
    projectRoot.update();

    ASSERT_TRUE(store.saveTemplate(object.get(), false));
    QByteArray const bytes = StoreTest::readFile(TwTemplateContainer::templateFilePath(kSavedTemplateUuid));
    ASSERT_FALSE(bytes.isEmpty());
    QDomDocument document;
    ASSERT_TRUE(KelUtils::setXmlContent(document, bytes));
    EXPECT_EQ(differingLine(KelUtils::XmlDocumentWriter::toBytes(document), bytes), "");
    // The store read the file as a template of its own.
    KelTemplate const* stored = store.getObjectTemplateFromUuid(kSavedTemplateUuid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->description(), kTypedText);
    ASSERT_EQ(stored->adjectives().size(), 1);
    EXPECT_EQ(stored->adjectives().first()->name(), kTypedText);
    // Saved again from what the store read.
    ASSERT_NE(stored->objectInstance(), nullptr);
    ASSERT_TRUE(store.saveTemplate(stored->objectInstance(), false));
    EXPECT_EQ(differingLine(StoreTest::readFile(TwTemplateContainer::templateFilePath(kSavedTemplateUuid)), bytes), "");
    SeparateRuns::hand(bytes);
}

TEST(SavedTemplateBytesInEveryStart, TheSameTemplateIsTheSameBytesInEveryStartOfTheProgram)
{
    QList<QByteArray> const saved =
        SeparateRuns::outputs(QStringLiteral("SavedTemplateBytes.ASavedTemplateReadBackSavesAgainToTheSameBytes"), 4);
    ASSERT_EQ(saved.size(), 4);
    ASSERT_FALSE(saved.first().isEmpty());
    for (QByteArray const& bytes : saved)
        EXPECT_EQ(differingLine(bytes, saved.first()), "");
}
