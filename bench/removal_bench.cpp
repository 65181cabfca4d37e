// Taking away one effect whose graph is a chain of 1 000 or 10 000 colour Blurs (nodes whose
// kinds follow their links), in the real main window (offscreen), by each road the window has,
// beside the Open that brings it:
//   openBlurChain    File > Open into an empty window (what the open posted delivered too);
//   newOverChain     File > New over the opened chain;
//   deleteChain      Edit > Delete of the effect;
//   redoDeleteChain  Redo of that Delete (the Delete and its Undo untimed);
//   closeOnChain     closing a second window that holds the chain, and deleting it, as quitting does.
// Each iteration opens the project untimed first where the road needs it. A benchmark, not a test.
// See bench/README.md.
//
//   build-release/bin/removal_bench [Google Benchmark options]

#include "BenchWindow.h"

#include "app/HostileFiles.h"

#include "app/TwCore.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

TwMainWindow* g_window = nullptr;
QTemporaryDir* g_work = nullptr;

// The project of one effect holding `state.range(0)` Blurs in a row, written once a length;
// empty (and the run skipped) when it could not be written.
QString chainProject(benchmark::State& state)
{
    const int blurs = int(state.range(0));
    const QString path = g_work->filePath(QStringLiteral("blurs-%1.vyxsg").arg(blurs));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(HostileFiles::stackedProject(1, blurs + 2, false, HostileFiles::blurNode())) < 0) {
        state.SkipWithError("the project could not be written");
        return {};
    }
    return path;
}

// Opens the chain in `window` and lets what the open posted be delivered; false when it did not
// open whole.
bool openChain(TwMainWindow* window, QString const& path)
{
    QString openPath = path;
    window->openNodeGraph(window->core()->rootGraph(), openPath);
    QCoreApplication::sendPostedEvents();
    window->core()->cancelRender();
    return window->core()->objectList().size() == 1;
}

// Opens the chain in `window` while the timing is paused, ready for a road to take it away.
void openUntimed(benchmark::State& state, TwMainWindow* window, QString const& path)
{
    if (!openChain(window, path))
        state.SkipWithError("the project did not open whole");
    window->core()->setModified(false);
    QCoreApplication::processEvents();
}

// The window's menu action of that name.
QAction* action(TwMainWindow* window, char const* name)
{
    return window->findChild<QAction*>(QLatin1String(name));
}

// Empties the window untimed, without asking.
void empty(TwMainWindow* window)
{
    window->core()->cancelRender();
    window->core()->setModified(false);
    window->clear();
    window->core()->undoStack()->clear();
    window->core()->setModified(false);
    QCoreApplication::processEvents();
}

void openBlurChain(benchmark::State& state)
{
    const QString path = chainProject(state);
    if (path.isEmpty())
        return;
    empty(g_window);
    for (auto _ : state) {
        const bool whole = openChain(g_window, path);
        state.PauseTiming();
        if (!whole)
            state.SkipWithError("the project did not open whole");
        empty(g_window);
        state.ResumeTiming();
    }
    state.counters["blurs"] = double(state.range(0));
}

void newOverChain(benchmark::State& state)
{
    const QString path = chainProject(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        state.PauseTiming();
        openUntimed(state, g_window, path);
        state.ResumeTiming();
        action(g_window, "actionNew")->trigger();
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        if (!g_window->core()->objectList().isEmpty())
            state.SkipWithError("New left the effect");
        empty(g_window);
        state.ResumeTiming();
    }
    state.counters["blurs"] = double(state.range(0));
}

// Edit > Delete of the chain's effect; with `redo`, the Delete and its Undo are untimed and the
// Redo is timed.
void removeChain(benchmark::State& state, bool redo)
{
    const QString path = chainProject(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        state.PauseTiming();
        openUntimed(state, g_window, path);
        g_window->core()->setSelectedObject(g_window->core()->objectList().value(0));
        QCoreApplication::processEvents();
        if (redo) {
            action(g_window, "actionDelete")->trigger();
            QCoreApplication::sendPostedEvents();
            g_window->core()->cancelRender();
            g_window->undoAction()->trigger();
            QCoreApplication::sendPostedEvents();
            g_window->core()->cancelRender();
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        if (redo)
            g_window->redoAction()->trigger();
        else
            action(g_window, "actionDelete")->trigger();
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        if (!g_window->core()->objectList().isEmpty())
            state.SkipWithError("the effect was not deleted");
        empty(g_window);
        state.ResumeTiming();
    }
    state.counters["blurs"] = double(state.range(0));
}

void deleteChain(benchmark::State& state)
{
    removeChain(state, false);
}

void redoDeleteChain(benchmark::State& state)
{
    removeChain(state, true);
}

void closeOnChain(benchmark::State& state)
{
    const QString path = chainProject(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TwMainWindow>(nullptr);
        window->show();
        openUntimed(state, window.get(), path);
        state.ResumeTiming();
        if (!window->close())
            state.SkipWithError("the window did not close");
        window.reset();
        QCoreApplication::sendPostedEvents();
    }
    state.counters["blurs"] = double(state.range(0));
}

BENCHMARK(openBlurChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(newOverChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(deleteChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(redoDeleteChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(closeOnChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir work;
    g_work = &work;
    BenchWindow bench(argv[0]);
    g_window = bench.window();
    if (!g_window) {
        std::fprintf(stderr, "removal_bench: %s\n", qPrintable(bench.errorText()));
        return 2;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
