// Decrypting a 64 MiB encrypted bundle through EncryptionUtils::Decrypt against a bare OpenSSL
// EVP loop over the same ciphertext into a reused buffer (goal: at least 0.8x its speed).
// Decrypt works in place on the buffer it is handed, as a provider hands it the fetched bytes;
// between iterations (untimed: the iteration time is the Decrypt call's own) the plain result
// is encrypted again so every timed call decrypts real ciphertext.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <filesystem>

#include "RatioReporter.h"
#include "ScriptsGameCore/Encryption/EncryptionUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

using GameCore::EncryptionUtils;

constexpr std::size_t kPlainBytes = 64u << 20;

const std::string& Cipher()
{
    static const std::string cipher = [] {
        std::string plain(kPlainBytes, '\0');
        for (std::size_t i = 0; i < plain.size(); ++i) {
            plain[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        return EncryptionUtils::Encrypt(plain);
    }();
    return cipher;
}

void BM_BareEvpDecrypt(benchmark::State& state)
{
    const std::string& cipher = Cipher();
    std::string out(cipher.size() + 16, '\0');
    const auto* key = reinterpret_cast<const unsigned char*>(EncryptionUtils::_key().data());
    const auto* iv = reinterpret_cast<const unsigned char*>(EncryptionUtils::_iv().data());
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int length = 0;
        int tail = 0;
        EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key, iv);
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
            reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &tail);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}

void BM_EncryptionUtilsDecrypt(benchmark::State& state)
{
    std::string buffer = Cipher();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string plain = EncryptionUtils::Decrypt(std::move(buffer));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (plain.size() != kPlainBytes) {
            state.SkipWithError("decryption failed");
            break;
        }
        buffer = EncryptionUtils::Encrypt(plain);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Cipher().size()));
}

BENCHMARK(BM_BareEvpDecrypt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncryptionUtilsDecrypt)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    engine::EngineOptions options;
    options.echoLog = false;
    options.persistentDataPath = std::filesystem::temp_directory_path() / "gc_bench_decrypt";
    engine::Engine engine(options);
    engine::Log::SetFilter(engine::LogType::Warning);
    Cipher();
    gcbench::RatioReporter reporter({{"BM_EncryptionUtilsDecrypt", "BM_BareEvpDecrypt",
        "EncryptionUtils::Decrypt of 64 MiB vs a bare EVP loop", true, 0.8}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
