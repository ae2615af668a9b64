// The number texts against the C library on the same values: FormatFixed
// against snprintf("%.*Lf"), FormatGeneral against snprintf("%.15Lg"),
// ParseFloat against strtold.  Each benchmark takes the value's index.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "converter/numbers/format_settings.h"
#include "converter/numbers/number_format.h"
#include "converter/numbers/number_parse.h"

namespace {

using convtaux::Extended;

// One format for every benchmark; the texts use '.' as the point, as strtold does in the C locale.
constexpr convtaux::NumberFormat kPointFormat{'.', ','};

// kValues[i] and kTexts[i] pair by index: the formatting benchmarks start from the value, the
// parsing ones from the text, and both show the text as their label.
const Extended kValues[] = {15244.9017L, 152449.017237465700L, 6.55956999999762L, 1E15L,
                            1.0L / 3};
const char *const kTexts[] = {"15244.9017", "152449.017237465700", "6.55956999999762", "1E15",
                              "0.333333333333333"};
// Must equal the length of both arrays; ValueArguments registers the indices 0 to 4.
constexpr int kValueCount = 5;

void ValueArguments(benchmark::internal::Benchmark *benchmark)
{
    for (int i = 0; i < kValueCount; ++i)
        benchmark->Arg(i);
}

// Precision and Digits are template arguments, so each pair becomes its own benchmark; <6, 2> is
// set against snprintf with %.2Lf.
template <int Precision, int Digits>
void BM_FormatFixed(benchmark::State &state)
{
    Extended value = kValues[state.range(0)];
    state.SetLabel(kTexts[state.range(0)]);
    for (auto _ : state) {
        // Passing the value through DoNotOptimize on each pass keeps the compiler from computing
        // the result once, outside the loop.
        benchmark::DoNotOptimize(value);
        std::string text = convtaux::FormatFixed(value, Precision, Digits, kPointFormat);
        benchmark::DoNotOptimize(text.data());
    }
}

template <int Digits>
void BM_SnprintfFixed(benchmark::State &state)
{
    Extended value = kValues[state.range(0)];
    state.SetLabel(kTexts[state.range(0)]);
    // Big enough for every value: 1E15 with 12 digits is 16 digits, a point and 12 decimals, 29
    // characters.
    char buffer[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::snprintf(buffer, sizeof buffer, "%.*Lf", Digits, value);
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_FormatGeneral(benchmark::State &state)
{
    Extended value = kValues[state.range(0)];
    state.SetLabel(kTexts[state.range(0)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::string text = convtaux::FormatGeneral(value, kPointFormat);
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_SnprintfGeneral(benchmark::State &state)
{
    Extended value = kValues[state.range(0)];
    state.SetLabel(kTexts[state.range(0)]);
    char buffer[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_ParseFloat(benchmark::State &state)
{
    // Built once, outside the loop, so building the string is not timed.
    const std::string text = kTexts[state.range(0)];
    state.SetLabel(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        Extended value = convtaux::ParseFloat(text, kPointFormat);
        benchmark::DoNotOptimize(value);
    }
}

void BM_Strtold(benchmark::State &state)
{
    const std::string text = kTexts[state.range(0)];
    state.SetLabel(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.data());
        Extended value = std::strtold(text.c_str(), nullptr);
        benchmark::DoNotOptimize(value);
    }
}

// Names without commas, in pairs "ours" / "C library" (see compare.sh).
BENCHMARK(BM_FormatFixed<6, 2>)->Name("FormatFixed_P6_D2")->Apply(ValueArguments);
// Registered in pairs, ours then the C library's, and the names carry no commas.
BENCHMARK(BM_SnprintfFixed<2>)->Name("snprintf_Lf_2")->Apply(ValueArguments);
BENCHMARK(BM_FormatFixed<16, 12>)->Name("FormatFixed_P16_D12")->Apply(ValueArguments);
BENCHMARK(BM_SnprintfFixed<12>)->Name("snprintf_Lf_12")->Apply(ValueArguments);
BENCHMARK(BM_FormatGeneral)->Name("FormatGeneral")->Apply(ValueArguments);
BENCHMARK(BM_SnprintfGeneral)->Name("snprintf_Lg_15")->Apply(ValueArguments);
BENCHMARK(BM_ParseFloat)->Name("ParseFloat")->Apply(ValueArguments);
BENCHMARK(BM_Strtold)->Name("strtold")->Apply(ValueArguments);

} // namespace

// Supplies main; nothing here touches files, so no folder is made.
BENCHMARK_MAIN();
