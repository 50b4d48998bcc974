// Costs of the process-wide state that objects on several threads share: the
// tag pool (guarded by a mutex), the thread-local string block pool and the
// atomic serial counters.
#include <benchmark/benchmark.h>

#include "sys/common_strings.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"

static void TagPoolInternRelease(benchmark::State& state) {
    CommonStrings& pool = CommonStrings::instance();
    const char* keep = pool.intern("record");  // the common case: the tag is already pooled
    for (auto _ : state) {
        const char* t = pool.intern("record");
        benchmark::DoNotOptimize(t);
        pool.release(t);
    }
    pool.release(keep);
}
BENCHMARK(TagPoolInternRelease)->Threads(1)->Threads(8);

static void PooledStringBuffer(benchmark::State& state) {
    for (auto _ : state) {
        StringBuffer sb;
        benchmark::DoNotOptimize(sb.data());
    }
}
BENCHMARK(PooledStringBuffer)->Threads(1)->Threads(8);

static void TreeNodeCreateDelete(benchmark::State& state) {
    for (auto _ : state) {
        TreeNode* n = new TreeNode("record", nullptr);
        benchmark::DoNotOptimize(n);
        delete n;
    }
}
BENCHMARK(TreeNodeCreateDelete)->Threads(1)->Threads(8);
