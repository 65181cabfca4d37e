#pragma once

// A feeder for the wire-kind tests: three outputs, "colour" (shows colour), "channel" (shows one
// channel) and "both", each with generators of its own for exactly the kinds it shows and
// counting every read of each kind. The node itself gives nothing: a reader that looks past the
// terminal to its host finds nothing and reads its flat default, which the counts show.

#include "effects/Base1DGenerator.h"
#include "effects/Base3DGenerator.h"
#include "effects/VyxNode.h"
#include "effects/VyxTerminal.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/NodeParameterContainer.h"

#include <QPoint>

#include <atomic>

namespace EffectTest {

class KindProbeTerminal : public KelVyxNodes::VyxTerminal,
                          public KelVyxNodes::Base1DGenerator,
                          public KelVyxNodes::Base3DGenerator
{
public:
    KindProbeTerminal(KelVyxNodes::VyxNode* node, QString const& name, unsigned int outputMask)
        : VyxTerminal(node, name, 0u, outputMask)
    {
    }

    KelVyxNodes::Base1DGenerator const* toBase1DGenerator() const override
    {
        return outputMask() & 2u ? this : nullptr;
    }
    KelVyxNodes::Base3DGenerator const* toBase3DGenerator() const override
    {
        return outputMask() & 4u ? this : nullptr;
    }

    // A value of each point that no default matches everywhere.
    unsigned int getSample(QPoint const& p) const override
    {
        channelReads.fetch_add(1, std::memory_order_relaxed);
        return unsigned(37 + 41 * p.x() + 23 * p.y()) & 0xFFu;
    }
    unsigned int getSample3(QPoint const& p) const override
    {
        colourReads.fetch_add(1, std::memory_order_relaxed);
        return (unsigned(200 - 17 * p.x()) & 0xFFu) << 16 | (unsigned(11 + 29 * p.y()) & 0xFFu) << 8
             | (unsigned(90 + 13 * (p.x() + p.y())) & 0xFFu);
    }

    // The kinds read through this terminal so far.
    unsigned int kindsRead() const
    {
        return (channelReads.load() ? 2u : 0u) | (colourReads.load() ? 4u : 0u);
    }

    mutable std::atomic<long> channelReads{0};
    mutable std::atomic<long> colourReads{0};
};

class KindProbeNode : public KelVyxNodes::VyxNode
{
public:
    explicit KindProbeNode(int id) : VyxNode(id), m_container(QStringLiteral("test.kindprobe"), QString(), this)
    {
        for (auto [name, mask] : {std::pair{"colour", 5u}, std::pair{"channel", 3u}, std::pair{"both", 7u}})
            addTerminal(new KindProbeTerminal(this, QString::fromLatin1(name), mask));
    }
    static inline KelNodes::NodeDescriptor m_descriptor{
        QStringLiteral("test.kindprobe"), QUuid(QStringLiteral("{6a1f3e52-2222-4b7c-9d10-00000000000b}")),
        QStringLiteral("Kind Probe"), QString(), nullptr};

    KelNodes::NodeParameterContainer* paramContainer() override { return &m_container; }
    KelNodes::NodeParameterContainer const* paramContainer() const override { return &m_container; }
    KelNodes::NodeDescriptor const* descriptor() const override { return &m_descriptor; }
    void* objectPtr() override { return this; }

    KindProbeTerminal* output(QString const& name) const
    {
        return static_cast<KindProbeTerminal*>(getTerminal(name));
    }

private:
    KelNodes::NodeParameterContainer m_container;
};

} // namespace EffectTest
