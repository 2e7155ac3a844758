// Parse-into-tree and write-to-text throughput (bytes of JSON text per second) of our JSON layer,
// RapidJSON (full-precision parsing) and nlohmann::ordered_json, on the same documents.
// The data folder is the environment variable LUDO_JSON_BENCH_DATA, else the shared bench-data/json
// folder beside the checkout; when it holds none of the documents the program says so, measures
// nothing and ends successfully.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/json/Json.h"

namespace {

// One data file and its texts. The benchmarks keep pointers to these objects, so an Input has to
// stay in place and unchanged once it is registered. bytes is the sum of the document sizes,
// without the line breaks between .jsonl documents.
struct Input {
    std::string name;
    std::vector<std::string> documents;  // one, or one per line for .jsonl
    size_t bytes = 0;
};

// Returns false only when the file cannot be opened, and then leaves in untouched. It appends to
// documents and adds to bytes, so it expects a fresh Input.
bool Load(const std::string& dir, const std::string& file, Input& in) {
    std::ifstream f(dir + "/" + file, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    std::string all = ss.str();
    in.name = file;
    if (file.ends_with(".jsonl")) {
        size_t start = 0;
        while (start < all.size()) {
            // Blank lines are dropped and a last line without a line break still counts: "a\n\nb"
            // gives "a" from 0 to 1, nothing at 2, then "b" from 3 to the end at 4.
            size_t nl = all.find('\n', start);
            if (nl == std::string::npos) nl = all.size();
            if (nl > start) in.documents.push_back(all.substr(start, nl - start));
            start = nl + 1;
        }
    } else {
        // The whole file is one document even when it is empty, whereas an empty .jsonl file
        // yields no documents.
        in.documents.push_back(std::move(all));
    }
    for (const auto& d : in.documents) in.bytes += d.size();
    return true;
}

// One iteration parses all documents of the input, so a .jsonl file is measured as a whole batch
// rather than per line.
void ParseLudo(benchmark::State& state, const Input* in) {
    for (auto _ : state) {
        for (const auto& d : in->documents) {
            ludo::JTokenPtr t = ludo::JToken::Parse(d);
            benchmark::DoNotOptimize(t.Raw());
        }
    }
    // Rate basis: 10 iterations over documents of 3,000 bytes in total count as 30,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->bytes));
}

void ParseRapid(benchmark::State& state, const Input* in) {
    for (auto _ : state) {
        for (const auto& d : in->documents) {
            // A new Document per text puts allocating and freeing the tree inside the timing, as
            // in the other two parsers.
            rapidjson::Document doc;
            // Full precision makes RapidJSON round doubles correctly; its default is quicker but
            // can be off in the last digits, which would flatter it on number-heavy files. The
            // error flag is read only to keep the result in use, not to check it.
            doc.Parse<rapidjson::kParseFullPrecisionFlag>(d.data(), d.size());
            benchmark::DoNotOptimize(doc.HasParseError());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->bytes));
}

void ParseNlohmann(benchmark::State& state, const Input* in) {
    for (auto _ : state) {
        for (const auto& d : in->documents) {
            // ordered_json keeps object keys in the order of the text, unlike plain
            // nlohmann::json, which sorts them. Malformed text throws here, and nothing in this
            // program catches it.
            auto j = nlohmann::ordered_json::parse(d.begin(), d.end());
            benchmark::DoNotOptimize(j.size());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->bytes));
}

void WriteLudo(benchmark::State& state, const Input* in) {
    // Trees are built before the timed loop, so only the writing is measured.
    std::vector<ludo::JTokenPtr> trees;
    for (const auto& d : in->documents) trees.push_back(ludo::JToken::Parse(d));
    for (auto _ : state) {
        for (const auto& t : trees) {
            std::string s = t->ToString();
            benchmark::DoNotOptimize(s.data());
        }
    }
    // Counts the bytes of the source text, not of the text written, so all three writers are rated
    // on the same amount even if their output differs in length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->bytes));
}

void WriteRapid(benchmark::State& state, const Input* in) {
    // Sized up front and filled in place, because a rapidjson::Document cannot be copied.
    std::vector<rapidjson::Document> docs(in->documents.size());
    for (size_t i = 0; i < docs.size(); ++i)
        docs[i].Parse<rapidjson::kParseFullPrecisionFlag>(in->documents[i].data(), in->documents[i].size());
    for (auto _ : state) {
        for (const auto& doc : docs) {
            // A fresh buffer per document makes its growth part of the cost, matching the new
            // string that the other two writers return each time.
            rapidjson::StringBuffer buf;
            rapidjson::Writer<rapidjson::StringBuffer> w(buf);
            doc.Accept(w);
            benchmark::DoNotOptimize(buf.GetString());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->bytes));
}

void WriteNlohmann(benchmark::State& state, const Input* in) {
    std::vector<nlohmann::ordered_json> docs;
    for (const auto& d : in->documents) docs.push_back(nlohmann::ordered_json::parse(d.begin(), d.end()));
    for (auto _ : state) {
        for (const auto& j : docs) {
            // dump() without arguments writes compact text, as rapidjson::Writer does, so neither
            // spends time on indentation.
            std::string s = j.dump();
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->bytes));
}

}  // namespace

// Replaces BENCHMARK_MAIN because the set of benchmarks depends on which files are found at run
// time: load, check, register, then run.
int main(int argc, char** argv) {
    const char* env = std::getenv("LUDO_JSON_BENCH_DATA");
    // A variable that is set but empty counts as unset; the fallback is a macro of the same name,
    // fixed when the program is built.
    std::string dir = env && *env ? env : LUDO_JSON_BENCH_DATA;
    static std::vector<Input> inputs;
    inputs.reserve(4);
    for (const char* file : {"twitter.json", "citm_catalog.json", "canada.json", "messages.jsonl"}) {
        Input in;
        if (Load(dir, file, in)) inputs.push_back(std::move(in));
        else std::fprintf(stderr, "json_bench: %s/%s not found, skipped\n", dir.c_str(), file);
    }
    if (inputs.empty()) {
        std::fprintf(stderr,
                     "json_bench: no benchmark documents in %s; nothing measured. Put twitter.json, "
                     "citm_catalog.json, canada.json and messages.jsonl there, or name their folder in "
                     "LUDO_JSON_BENCH_DATA.\n",
                     dir.c_str());
        return 0;
    }
    // Must stay a reference: &in is handed to six benchmarks that run after this loop, and a copy
    // would be gone by then. For the same reason, inputs may not grow or be reordered from here
    // on.
    for (const Input& in : inputs) {
        // Our reader must accept every document, or the figures would mean nothing.
        for (const auto& d : in.documents) {
            // Registered benchmarks start only further down, so a rejected document ends the
            // program with 1 before anything is timed.
            if (!ludo::JToken::Parse(d)) {
                std::fprintf(stderr, "json_bench: %s holds an empty document\n", in.name.c_str());
                return 1;
            }
        }
        // The names run operation, library, file, so a filter such as Parse/ or canada.json picks
        // out one group to compare. The trailing &in is passed on to the function after its State.
        benchmark::RegisterBenchmark(("Parse/Ludo/" + in.name).c_str(), ParseLudo, &in);
        benchmark::RegisterBenchmark(("Parse/RapidJSON/" + in.name).c_str(), ParseRapid, &in);
        benchmark::RegisterBenchmark(("Parse/NlohmannOrdered/" + in.name).c_str(), ParseNlohmann, &in);
        benchmark::RegisterBenchmark(("Write/Ludo/" + in.name).c_str(), WriteLudo, &in);
        benchmark::RegisterBenchmark(("Write/RapidJSON/" + in.name).c_str(), WriteRapid, &in);
        benchmark::RegisterBenchmark(("Write/NlohmannOrdered/" + in.name).c_str(), WriteNlohmann, &in);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
