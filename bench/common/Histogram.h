#pragma once

// Latencies counted in buckets 1 % wide (1 us to over an hour): fixed memory
// however many are counted, so that a benchmark's resident memory is not its
// own figures; percentiles within 1 %.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace BenchCommon {

class CHistogram
{
public:
    void Add(double ms)
    {
        ++m_buckets[Bucket(ms)];
        ++m_count;
    }
    void Merge(const CHistogram& other)
    {
        for (std::size_t i = 0; i < m_buckets.size(); ++i)
            m_buckets[i] += other.m_buckets[i];
        m_count += other.m_count;
    }
    std::uint64_t Count() const { return m_count; }
    // The upper edge of the bucket holding the p-quantile (0 when empty).
    double Percentile(double p) const
    {
        if (m_count == 0)
            return 0;
        const std::uint64_t rank = std::min<std::uint64_t>(m_count - 1, static_cast<std::uint64_t>(p * m_count));
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < m_buckets.size(); ++i) {
            seen += m_buckets[i];
            if (seen > rank)
                return kMinMs * std::pow(kGrowth, static_cast<double>(i));
        }
        return kMinMs * std::pow(kGrowth, static_cast<double>(m_buckets.size() - 1));
    }

private:
    static constexpr double kMinMs = 0.001;
    static constexpr double kGrowth = 1.01;
    static std::size_t Bucket(double ms)
    {
        if (!(ms > kMinMs))
            return 0;
        const double i = std::ceil(std::log(ms / kMinMs) / std::log(kGrowth));
        return static_cast<std::size_t>(std::min(i, static_cast<double>(kBuckets - 1)));
    }
    static constexpr std::size_t kBuckets = 2400;
    std::array<std::uint64_t, kBuckets> m_buckets{};
    std::uint64_t m_count = 0;
};

} // namespace BenchCommon
