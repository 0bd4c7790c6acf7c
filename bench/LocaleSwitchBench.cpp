// A locale switch with 2,000 live localized texts (LocalizeStringEvent on a UIText each, their
// tables already loaded), against two baselines measured in the same run: setting the same 2,000
// texts from a prepared map (entry key -> final text of the locale, one map per locale), and
// formatting the same entries with the smart-string formatter alone and setting them. Goal: the
// switch at most 2x the prepared-map baseline.
//
// Two switches are measured: back and forth between two locales (a string finds its entry again
// without a lookup), and round six locales, more than a string remembers, so every switch looks
// every entry up as the first visit of a locale does.
//
// The texts are a UI's mix: three in four plain labels, one in eight with a positional argument
// ("{0}"), one in eight with a named variable ("{name}").
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchEngineOptions.h"
#include "RatioReporter.h"
#include "engine/content/MemoryAssets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/localization/SmartFormat.h"
#include "engine/localization/StringTable.h"
#include "engine/localization/Variables.h"
#include "engine/text/UIText.h"

namespace {

namespace loc = engine::localization;

constexpr int kTexts = 2000;
constexpr const char* kTable = "Bench";

engine::EngineOptions BenchOptions()
{
    auto options = gcbench::BenchEngineOptions("gc_bench_locale_switch");
    options.realtimeFromTicks = true;
    return options;
}

std::string Key(int i) { return "KEY_" + std::to_string(i); }

const std::vector<std::string> kCodes {"en", "zh-TW", "zh", "fr", "de", "ja"};

std::string Text(int i, const std::string& code)
{
    const std::string word = code == "en" ? "Label " : code + " 標籤 ";
    switch (i % 8) {
    case 0:
        return word + "{0}";
    case 1:
        return word + "{name}";
    default:
        return word + std::to_string(i);
    }
}

// The engine, the tables of both locales (held loaded), and 2,000 live texts.
class Scene {
public:
    explicit Scene(std::size_t locales = 2) : engine_(BenchOptions()), assets_(engine::content::MemoryAssets::Create())
    {
        for (std::size_t k = 0; k < locales; ++k) {
            const std::string& code = kCodes[k];
            auto table = std::make_unique<loc::StringTable>(kTable, code);
            for (int i = 0; i < kTexts; ++i)
                table->AddEntry(Key(i), Text(i, code));
            assets_->AddConfig(loc::StringTable::TableAddress(kTable, code), std::move(table));
            locales_.push_back(
                loc::LocalizationSettings::AvailableLocales().AddLocale(std::make_unique<loc::Locale>(code, code)));
            held_.push_back(loc::LocalizationSettings::StringDatabase().GetTableAsync(kTable, locales_.back()));
        }
        loc::LocalizationSettings::SetSelectedLocale(locales_[0]);
        for (int i = 0; i < kTexts; ++i) {
            engine::Ref<engine::GameObject> go = engine::GameObject::Create("Text " + std::to_string(i));
            texts_.push_back(go->AddComponent<engine::text::UIText>());
            auto event = go->AddComponent<loc::LocalizeStringEvent>();
            loc::LocalizedString reference(kTable, Key(i));
            if (i % 8 == 0)
                reference.Arguments = {engine::Value(i)};
            if (i % 8 == 1)
                reference.Add("name", std::make_shared<loc::StringVariable>("Ann"));
            event->SetStringReference(std::move(reference));
            events_.push_back(event);
        }
        for (int i = 0; i < 10; ++i)
            engine_.Tick(0.016f);
    }

    void Switch()
    {
        Flip();
        loc::LocalizationSettings::SetSelectedLocale(locales_[static_cast<std::size_t>(next_)]);
    }
    const std::string& CurrentCode() const { return locales_[static_cast<std::size_t>(next_)]->code; }
    void Flip() { next_ = (next_ + 1) % static_cast<int>(locales_.size()); }

    engine::Engine engine_;
    std::shared_ptr<engine::content::MemoryAssets> assets_;
    std::vector<loc::Locale*> locales_;
    std::vector<engine::content::AsyncOperationHandle<loc::StringTable>> held_;
    std::vector<engine::Ref<engine::text::UIText>> texts_;
    std::vector<engine::Ref<loc::LocalizeStringEvent>> events_;
    int next_ = 0;
};

void BM_SetFromPreparedMap(benchmark::State& state)
{
    Scene scene(static_cast<std::size_t>(state.range(0)));
    // The texts each locale shows, as the switch produces them, by entry key.
    std::map<std::string, std::unordered_map<std::string, std::string>> prepared;
    for (loc::Locale* locale : scene.locales_) {
        loc::LocalizationSettings::SetSelectedLocale(locale);
        for (int i = 0; i < kTexts; ++i)
            prepared[locale->code][Key(i)] = scene.texts_[static_cast<std::size_t>(i)]->GetText();
    }
    loc::LocalizationSettings::SetSelectedLocale(scene.locales_[0]);
    std::vector<const std::string*> keys;
    for (const auto& event : scene.events_)
        keys.push_back(&event->StringReference().TableEntryReference().key);
    for (auto _ : state) {
        scene.Flip();
        const auto& texts = prepared.find(scene.CurrentCode())->second;
        for (int i = 0; i < kTexts; ++i)
            scene.texts_[static_cast<std::size_t>(i)]->SetText(texts.find(*keys[static_cast<std::size_t>(i)])->second);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_FormatterAlone(benchmark::State& state)
{
    Scene scene;
    std::vector<const loc::StringTable*> tables;
    for (const auto& held : scene.held_)
        tables.push_back(held.Result().Get());
    for (auto _ : state) {
        scene.Flip();
        const loc::StringTable& table = *tables[static_cast<std::size_t>(scene.next_)];
        for (int i = 0; i < kTexts; ++i) {
            const loc::LocalizedString& reference = scene.events_[static_cast<std::size_t>(i)]->StringReference();
            loc::SmartFormatContext context;
            context.arguments = reference.Arguments;
            context.locals = &reference;
            context.culture = scene.CurrentCode();
            scene.texts_[static_cast<std::size_t>(i)]->SetText(
                table.GetEntryFormat(reference.TableEntryReference().key)->Format(context));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void RunSwitches(benchmark::State& state, Scene& scene)
{
    for (auto _ : state) {
        scene.Switch();
        benchmark::ClobberMemory();
    }
    const std::string expected = Text(1, scene.CurrentCode());
    if (scene.texts_[1]->GetText() != expected.substr(0, expected.size() - 6) + "Ann")
        state.SkipWithError("the switch did not refresh the texts");
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_LocaleSwitch(benchmark::State& state)
{
    Scene scene;
    RunSwitches(state, scene);
}

void BM_RoundSixLocaleSwitch(benchmark::State& state)
{
    Scene scene(kCodes.size());
    RunSwitches(state, scene);
}

BENCHMARK(BM_SetFromPreparedMap)->Arg(2)->Arg(static_cast<int>(kCodes.size()))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormatterAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocaleSwitch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundSixLocaleSwitch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gcbench::RatioReporter reporter({
        {"BM_LocaleSwitch", "BM_SetFromPreparedMap/2", "switch of 2,000 live texts vs setting them from maps", false,
            2.0},
        {"BM_RoundSixLocaleSwitch", "BM_SetFromPreparedMap/6", "switch round six locales vs setting from six maps",
            false, 2.0},
        {"BM_LocaleSwitch", "BM_FormatterAlone", "switch of 2,000 live texts vs the formatter alone", false, 2.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
