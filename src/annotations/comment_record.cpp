// Creation of annotation records and their time stamp.
#include "annotations/comment_record.h"

#include <chrono>
#include <ctime>

namespace halvora {

double NowAsDateTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Days from 1899-12-30 to 1970-01-01, then the local wall-clock time of today.
    constexpr double kUnixEpochAsDateTime = 25569.0;
    const double millis = static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    const double wallSeconds = static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff) + millis / 1000.0;
    return kUnixEpochAsDateTime + wallSeconds / 86400.0;
}

TComment* AddNewComment(TDynaArray<TComment>& comments) {
    TComment* c = comments.Add();
    c->date = NowAsDateTime();
    return c;
}

}  // namespace halvora
