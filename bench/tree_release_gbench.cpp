// Releasing the last handle on a deep chain: the tree is deleted with an
// explicit stack, so the cost is linear in the number of nodes.
#include <benchmark/benchmark.h>

#include "com/c_orvalex_xml.h"
#include "xml/tree_node.h"

static void ReleaseDeepChain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        COrvalexXml* top = COrvalexXml::create();
        TreeNode* p = top->heldNode();
        for (int64_t i = 0; i < state.range(0); ++i) {
            TreeNode* c = new TreeNode("n", nullptr);
            p->AddChild(c);
            p = c;
        }
        state.ResumeTiming();
        top->Release();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReleaseDeepChain)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
