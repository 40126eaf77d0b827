// The address of the remote's URL, chosen from lists of interfaces and from route tables.
#include "LocalAddress.h"

#include <gtest/gtest.h>

namespace {

using LocalAddress::InterfaceEntry;

// Builds an interface that is up and not loopback. The loopback row below shows the field order:
// name, up, loopback, address.
InterfaceEntry up(const char *name, const char *address)
{
    return {QString::fromLatin1(name), true, false, QHostAddress(QString::fromLatin1(address))};
}

struct AddressCase {
    const char *name;
    QList<InterfaceEntry> entries;
    std::optional<QString> defaultRoute;
    std::optional<QString> expected;
};

class LocalAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LocalAddressTest, ChoosesTheReachableAddress)
{
    // choose takes the interface list and the optional name of the default-route interface.
    EXPECT_EQ(LocalAddress::choose(GetParam().entries, GetParam().defaultRoute), GetParam().expected);
}

const std::optional<QString> noRoute;
QString text(const char *value) { return QString::fromLatin1(value); }

INSTANTIATE_TEST_SUITE_P(Table, LocalAddressTest, ::testing::Values(
    AddressCase{"defaultRouteWinsWhateverItsAddress",
                {up("wlan1", "192.168.1.20"), up("eth0", "169.254.3.4")}, text("eth0"), text("169.254.3.4")},
    AddressCase{"firstOutsideLinkLocal",
                {up("eth5", "169.254.3.4"), up("eth7", "10.0.0.5"), up("eth8", "10.0.0.6")}, noRoute, text("10.0.0.5")},
    AddressCase{"routeOnAnInterfaceWithoutIPv4",
                {up("eth0", "fe80::1"), up("wlan0", "192.168.0.9")}, text("eth0"), text("192.168.0.9")},
    AddressCase{"loopbackAndDownAndIPv6Skipped",
                {{text("lo"), true, true, QHostAddress(text("127.0.0.1"))},
                 {text("eth0"), false, false, QHostAddress(text("10.1.1.1"))},
                 up("eth1", "2001:db8::5"),
                 up("eth2", "172.16.0.2")},
                text("eth0"), text("172.16.0.2")},
    AddressCase{"onlyLinkLocal", {up("eth0", "169.254.9.9")}, noRoute, std::nullopt},
    AddressCase{"nothing", {}, text("eth0"), std::nullopt}),
    [](const ::testing::TestParamInfo<AddressCase> &row) { return std::string(row.param.name); });

TEST(DefaultRouteTest, TakesTheDefaultRouteWithTheLowestMetric)
{
    // Of the three default-route rows, tun0 has the lowest metric (50) but is marked not up, so
    // eth0 (100) must beat wlan0 (600).
    const QByteArray table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth1\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "tun0\t00000000\t00000000\t0002\t0\t0\t50\t00000000\t0\t0\t0\n"; // not up
    EXPECT_EQ(LocalAddress::defaultRouteInterface(table), QStringLiteral("eth0"));
    // A header with no rows, or no text at all, gives no interface.
    EXPECT_EQ(LocalAddress::defaultRouteInterface("Iface\tDestination\n"), std::nullopt);
    EXPECT_EQ(LocalAddress::defaultRouteInterface(""), std::nullopt);
}

} // namespace
