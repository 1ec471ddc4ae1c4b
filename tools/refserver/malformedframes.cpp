/*
 * Holds a fixed table of 12 broken frames for the fault injection to send. Each entry carries its
 * payload, whether to send it as a binary frame, and whether it stands in for the account state.
 * at maps any index, even a negative or growing one, onto the table, so a caller can pass a
 * running counter.
 */
#include "malformedframes.h"

namespace {

// The entry order is the order in which a counting caller sends them; only the two marked entries
// replace the account state.
const MalformedFrames::Frame kFrames[] = {
    {"this is not JSON {\"res_code\":2", false, false},
    {"[2,\"EURUSD\",1.1]", false, false},
    {"{}", false, false},
    {"{\"res_code\":2}", false, false},
    {"{\"res_code\":\"2\",\"symbol\":\"EURUSD\",\"bid\":1.1,\"ask\":1.1}", false, false},
    {"{\"res_code\":2,\"symbol\":42,\"timestamp\":\"soon\",\"bid\":\"1.1\",\"ask\":null,\"volume\":1500.5,"
     "\"digits\":\"5\",\"min_vol\":[],\"max_vol\":{},\"step_vol\":true}",
     false, false},
    {"{\"res_code\":2,\"symbol\":\"EURUSD\",\"timestamp\":9.9e18,\"server_time\":-9.9e18,\"bid\":1e308,"
     "\"ask\":-1e308,\"volume\":99999999999,\"tm_ms\":1e300,\"digits\":2147483648,\"min_vol\":-1,"
     "\"max_vol\":1e20,\"step_vol\":0,\"bid_high\":1e308,\"bid_low\":-1e308,\"ask_high\":0,\"ask_low\":0}",
     false, false},
    {"{\"res_code\":99,\"array\":[1,2,3]}", false, false},
    {"{\"res_code\":4,\"balance\":\"lots\",\"margin\":null,\"credit\":1e308,\"is_last\":1,\"array\":["
     "{\"ticket\":4294967296,\"login\":\"x\",\"symbol\":\"EURUSD\",\"type\":\"sell\",\"volume\":3000000000,"
     "\"price_o\":\"1.1\",\"csize\":1e308,\"r_profit\":1e308,\"digits\":99},7,null]}",
     false, true},
    {"{\"res_code\":6,\"array\":[{\"ticket\":2147483648,\"symbol\":\"EURUSD\",\"type\":\"2\",\"volume\":-100,"
     "\"price\":\"x\",\"time\":1e300},{\"ticket\":-5}]}",
     false, true},
    {"{\"res_code\":3,\"symbol\":\"EURUSD\",\"interval\":0,\"array\":[{\"datetime\":\"x\"}]}", false, false},
    {QByteArray("\x00\xff\x01binary", 9), true, false},
};

} // namespace

int MalformedFrames::count()
{
    return static_cast<int>(sizeof(kFrames) / sizeof(kFrames[0]));
}

MalformedFrames::Frame MalformedFrames::at(int index)
{
    // The double modulo wraps negative indices too; with 12 entries, index -1 gives entry 11 and
    // index 13 gives entry 1.
    return kFrames[((index % count()) + count()) % count()];
}
