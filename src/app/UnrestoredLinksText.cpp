/*
 * Turns links between nodes that could not be made again into translated sentences, and reports
 * them. linkLine writes one sentence for each link. The sentence gives the reason for the link's
 * Why value and both ends as the quoted node name, the terminal in brackets and the node's mark.
 * lines lists the first `shown` sentences and adds one line counting the rest. tell logs that list
 * and adds it to the core's debug text. It then shows a lasting message that names only the first
 * link and counts the others.
 */
#include "app/UnrestoredLinksText.h"

#include "app/ShownText.h"
#include "app/TwCore.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("UnrestoredLinksText", text);
}

// Node and terminal names are shortened to the narrow width, while the mark is added whole, right
// after the closing bracket.
QString linkLine(KelNodes::UnrestoredLink const& link)
{
    QString why;
    switch (link.why) {
    case KelNodes::UnrestoredLink::Why::NoTerminal:
        why = tr("one of the two nodes has no such input or output.");
        break;
    case KelNodes::UnrestoredLink::Why::ClosesCycle:
        why = tr("it would make a node depend on its own result.");
        break;
    case KelNodes::UnrestoredLink::Why::Refused:
        why = tr("the two do not take the same kind of value.");
        break;
    case KelNodes::UnrestoredLink::Why::OutputTaken:
        why = tr("that output feeds one input only, and a later link from it was kept.");
        break;
    case KelNodes::UnrestoredLink::Why::InputTaken:
        why = tr("that input reads one output only, and a later link into it was kept.");
        break;
    }
    auto name = [](QString const& text) { return ShownText::name(text, ShownText::kNarrowPlaceChars); };
    // A node that shares its name with another in its graph is told apart by its mark.
    auto end = [&name](QString const& node, QString const& terminal, QString const& mark) {
        return QStringLiteral("\"%1\" (%2)").arg(name(node), name(terminal)) + ShownText::name(mark);
    };
    return tr("The link from %1 to %2 could not be made again: %3")
        .arg(end(link.fromNode, link.fromTerminal, link.fromMark), end(link.toNode, link.toTerminal, link.toMark), why);
}

} // namespace

// For example, five links with `shown` 3 give three sentences and a line "2 more link(s)…". When
// `shown` is at least the list's size, every link is listed and no count line is added.
QString UnrestoredLinksText::lines(QList<KelNodes::UnrestoredLink> const& links, int shown)
{
    QStringList text;
    for (qsizetype i = 0; i < links.size() && i < shown; ++i)
        text.append(linkLine(links.at(i)));
    if (links.size() > shown)
        text.append(QCoreApplication::translate("UnrestoredLinksText", "%n more link(s) could not be made again either.",
                                                nullptr, int(links.size() - shown)));
    return text.join(QLatin1Char('\n'));
}

// An empty list reports nothing at all. Without a core, the text still goes to debug output. The
// lasting message counts every link after the first, whatever `shown` is; for example, 4 links
// give one sentence plus "3 more".
void UnrestoredLinksText::tell(TwCore* core, QString const& what, QList<KelNodes::UnrestoredLink> const& links)
{
    if (links.isEmpty())
        return;
    const QString text = what + QLatin1Char('\n') + lines(links);
    qDebug().noquote() << text;
    if (!core)
        return;
    core->addDebugText(text);
    // Shown until the user dismisses it: the next render or a menu's tip must not hide it.
    QString shown = what + QLatin1Char(' ') + linkLine(links.first());
    if (links.size() > 1)
        shown += QLatin1Char(' ') + QCoreApplication::translate("UnrestoredLinksText", "%n more link(s) could not be made again either.",
                                                                 nullptr, int(links.size() - 1));
    core->showLastingMessage(shown);
}
