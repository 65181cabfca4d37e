#pragma once

#include "nodes/KindSettling.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace KelNodes {
class Terminal;
}

namespace KelVyxNodes {

class BaseGeneratorNode;

// The generator nodes that one node's kinds depend on: those linked output to input with it,
// at any distance. Such a node passes on what it reads (Levels also gives a channel it reads as
// grey colour), so the kinds its members carry are decided by what lies around the group: what
// the output feeding its first node offers, and what the inputs outside the group that read it
// take. Where neither decides, a member stays open to both kinds, as an unlinked node is. A
// node's output then offers the kinds left and a free input takes only them; an input that
// holds a link takes either, and a wire dropped on it is weighed against the whole group
// (KINDS.md).
//
// Built on the links as they stand, or as they would stand with one link made (the links it
// would replace gone), so a link can be weighed before anything changes.
class KindGroup
{
public:
    struct Change
    {
        KelNodes::Terminal const* output = nullptr;
        KelNodes::Terminal const* input = nullptr;
        QSet<QPair<KelNodes::Terminal const*, KelNodes::Terminal const*>> gone; // output, input
    };

    explicit KindGroup(BaseGeneratorNode* start, Change const* change = nullptr);

    // Whether some kind serves every link of the group.
    bool consistent() const { return m_consistent; }
    // What the source feeding the group offers (2 one channel, 4 colour; 6 without a source).
    unsigned int sourceKinds() const { return m_sourceKinds; }
    bool hasSource() const { return m_source != nullptr; }
    // Why the group cannot be served, in a user's words (empty when it can).
    QString refusal() const;

    // Gives every member its kinds and upstream generator, marks the members settled in
    // `round`, and lists there the links to break where no kind serves them all: those that
    // cost the least (KINDS.md).
    void settle(KelNodes::KindSettling::Round& round) const;

    // The kinds a peer output offers a reader that takes either kind: those its mask shows,
    // where a reader finds a generator of the kind (the terminal's own, else its host's), and its
    // host's colour where no output of the host shows colour (Convert 3D to 1D). 0 for an input.
    static unsigned int offeredKinds(KelNodes::Terminal const* peer);

private:
    struct Member
    {
        BaseGeneratorNode* node = nullptr;
        int parent = -1;                          // the member feeding the input
        QList<int> children;                      // the members the output feeds
        QList<KelNodes::Terminal const*> readers; // inputs outside the group the output feeds
        unsigned int kinds = 6;                   // what it may carry with every link served
        unsigned int kind = 0;                    // what it reads: 0 while nothing decides
    };
    using Link = QPair<KelNodes::Terminal*, KelNodes::Terminal*>; // output, input
    using Reader = QPair<int, KelNodes::Terminal const*>;         // member, input outside

    QList<KelNodes::Terminal const*> peersOf(KelNodes::Terminal const* own) const;
    void gather(BaseGeneratorNode* start);
    void decide();
    // What a member gives its readers while it reads `kind`.
    unsigned int given(int member, unsigned int kind) const;
    // The kinds each member may carry with its part of the tree served, counting only the
    // readers `counted` accepts.
    template <typename Counted>
    QList<unsigned int> servable(Counted counted) const;
    // The kinds each member may carry with the source and every reader served.
    QList<unsigned int> feasible(QList<unsigned int> const& servable) const;
    void chooseKinds();
    // The links whose breaking costs the least and leaves every part served.
    void chooseBroken();
    qint64 costOf(KelNodes::Terminal const* output, KelNodes::Terminal const* input) const;
    // Whether the input found anything to read behind the output by the kinds the file stored.
    static bool readWhenWritten(KelNodes::Terminal const* output, KelNodes::Terminal const* input);
    QList<Reader> readers() const;
    int meeting(int a, int b) const;

    Change const* m_change;
    QList<Member> m_members;
    QList<int> m_order; // root first, each member before those it feeds
    QHash<BaseGeneratorNode const*, int> m_index;
    KelNodes::Terminal const* m_source = nullptr; // the outside output feeding the root
    int m_root = -1;
    unsigned int m_sourceKinds = 6;
    bool m_linked = false;
    bool m_consistent = true;
    QList<Link> m_broken;
};

} // namespace KelVyxNodes
