/*
 * These tests pin the USB/IP wire format byte by byte: the import and device list exchanges first,
 * then the URB commands and their replies. Most build a message with an encoder, check bytes at
 * fixed offsets, and hand the same bytes to the matching decoder, sometimes damaged so that it
 * must refuse them. The offsets are written out as numbers, so an encoder and a decoder that
 * shifted a field together would still fail. Logger() supplies the sample device for the import
 * and device list tests.
 */
#include "usbip/usbip_wire.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::usbip {
namespace {

// Built afresh on each call, so a test can change its copy. busNum 1 and devNum 2 are what the
// devId() of 65538 checked below comes from.
DeviceRecord Logger() {
    DeviceRecord d;
    d.path = "/sys/devices/vantrel/1-2";
    d.busId = "1-2";
    d.busNum = 1;
    d.devNum = 2;
    d.speed = 2;
    d.idVendor = 0x20A0;
    d.idProduct = 0x4173;
    d.bcdDevice = 0x0100;
    d.bDeviceClass = 0xC1;  // distinct values, so that a shifted field shows
    d.bDeviceSubClass = 0xC2;
    d.bDeviceProtocol = 0xC3;
    d.bConfigurationValue = 1;
    d.bNumConfigurations = 1;
    d.bNumInterfaces = 1;
    return d;
}

TEST(ImportReply, IsTheHeaderAndThe312ByteRecordWithTheClassRightAfterBcdDevice) {
    const std::vector<std::uint8_t> m = EncodeImportReply(0, Logger());
    // 8 header bytes plus the 312-byte record make 320, or 0x140. Record offsets in this test are
    // therefore shifted by 8: the busid at 0x100 in the record is m[0x108].
    ASSERT_EQ(m.size(), 0x140u);
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin(), m.begin() + 8),
              (std::vector<std::uint8_t>{0x01, 0x11, 0x00, 0x03, 0, 0, 0, 0}));
    EXPECT_EQ(m[8], '/');
    EXPECT_EQ(m[0x108], '1');    // busid
    // The number is a big-endian 32-bit field, so a small value shows in its last byte, hence the
    // + 3 here and in the next two checks.
    EXPECT_EQ(m[0x128 + 3], 1);  // busnum
    EXPECT_EQ(m[0x12C + 3], 2);  // devnum
    EXPECT_EQ(m[0x130 + 3], 2);  // speed
    EXPECT_EQ(m[0x134], 0x20);   // idVendor, big-endian
    EXPECT_EQ(m[0x135], 0xA0);
    EXPECT_EQ(m[0x136], 0x41);  // idProduct
    EXPECT_EQ(m[0x138], 0x01);  // bcdDevice
    EXPECT_EQ(m[0x13A], 0xC1);  // bDeviceClass
    EXPECT_EQ(m[0x13B], 0xC2);
    EXPECT_EQ(m[0x13C], 0xC3);
    EXPECT_EQ(m[0x13F], 1);  // bNumInterfaces, the last byte

    const auto back = DecodeImportReply(m.data(), m.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->busId, "1-2");
    // busNum in the upper 16 bits and devNum in the lower: (1 << 16) | 2 = 65538.
    EXPECT_EQ(back->devId(), 65538u);
    EXPECT_EQ(back->bDeviceProtocol, 0xC3);
    EXPECT_EQ(back->bNumInterfaces, 1);
}

TEST(ImportReply, AFailureIsTheHeaderAloneAndDecodesToNothing) {
    const std::vector<std::uint8_t> m = EncodeImportReply(1, Logger());
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(m[7], 1);
    std::vector<std::uint8_t> padded = m;
    // Zero-filled to the size of a full reply, so that the refusal rests on the nonzero status and
    // not on a short buffer.
    padded.resize(kOpRepImportSize);
    EXPECT_FALSE(DecodeImportReply(padded.data(), padded.size()));
}

TEST(ImportRequest, RoundTripsTheBusIdAndRefusesAnotherVersionOrCode) {
    auto m = EncodeImportRequest("1-2");
    EXPECT_EQ(m[2], 0x80);
    EXPECT_EQ(m[3], 0x03);
    EXPECT_EQ(DecodeImportRequest(m.data(), m.size()).value_or(""), "1-2");
    auto otherVersion = m;
    // Changes the low byte of the version, which goes from 0x0111 to 0x0110.
    otherVersion[1] = 0x10;
    EXPECT_FALSE(DecodeImportRequest(otherVersion.data(), otherVersion.size()));
    auto devlist = m;
    // Turns the request code 0x8003 into 0x8005, leaving everything else as a valid import
    // request.
    devlist[3] = 0x05;
    EXPECT_FALSE(DecodeImportRequest(devlist.data(), devlist.size()));
    // One byte short of the whole request must be refused too.
    EXPECT_FALSE(DecodeImportRequest(m.data(), m.size() - 1));
}

TEST(DevlistReply, IsTheCountThenEachRecordFollowedByItsInterfaces) {
    DeviceRecord second = Logger();
    // Only the busid differs from the first device, and bNumInterfaces stays 1 although two
    // interfaces are listed for it below. The encoder has to write the length of the list instead.
    second.busId = "1-3";
    const std::vector<DevlistEntry> devices = {{Logger(), {{3, 0, 0}}},
                                               {second, {{3, 1, 2}, {0xFF, 0, 0}}}};
    const std::vector<std::uint8_t> m = EncodeDevlistReply(devices);
    // Header, count, then a record with one 4-byte interface and a record with two: 648 bytes in
    // all.
    ASSERT_EQ(m.size(), 8u + 4 + 312 + 4 + 312 + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(m.begin(), m.begin() + 12),
              (std::vector<std::uint8_t>{0x01, 0x11, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(m[12 + 0x100], '1');      // the first record's busid
    EXPECT_EQ(m[12 + 0x137], 1);        // its bNumInterfaces, set from its interfaces
    EXPECT_EQ(m[12 + 312], 3);          // its interface: class, subclass, protocol, pad
    // The second record starts at 12 + 312 + 4 = 328, so its interfaces start at 328 + 312 = 640
    // and the second of them at 644.
    EXPECT_EQ(m[12 + 316 + 0x137], 2);  // the second record's bNumInterfaces
    EXPECT_EQ(m[12 + 316 + 312 + 1], 1);
    EXPECT_EQ(m[12 + 316 + 312 + 4], 0xFF);

    const auto back = DecodeDevlistReply(m.data(), m.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].device.busId, "1-3");
    EXPECT_EQ((*back)[1].interfaces, devices[1].interfaces);
    // The encoder put 2 on the wire in place of the 1 from Logger(), so the expected record is
    // adjusted before the whole-record comparison.
    second.bNumInterfaces = 2;
    EXPECT_EQ((*back)[1].device, second);
}

TEST(DevlistReply, DecodesOnlyAWholeReplyWhateverItsCountSays) {
    const std::vector<std::uint8_t> m = EncodeDevlistReply({{Logger(), {{3, 0, 0}}}});
    EXPECT_FALSE(DecodeDevlistReply(m.data(), m.size() - 1)) << "an interface cut short";
    std::vector<std::uint8_t> longer = m;
    longer.push_back(0);
    EXPECT_FALSE(DecodeDevlistReply(longer.data(), longer.size())) << "bytes after the last";
    std::vector<std::uint8_t> huge = m;
    // The count becomes 0xFF000001. The decoder has to hold it against the bytes present, since
    // following it would run far past the 328 of this reply.
    huge[8] = 0xFF;  // a count of 4 billion devices over the bytes of one
    EXPECT_FALSE(DecodeDevlistReply(huge.data(), huge.size()));
    const std::vector<std::uint8_t> none = EncodeDevlistReply({});
    EXPECT_EQ(none.size(), 12u);
    // An empty list is a valid reply: the decoder returns an empty vector, which differs from the
    // empty optional of a refusal.
    EXPECT_EQ(DecodeDevlistReply(none.data(), none.size())->size(), 0u);
}

TEST(DecodeCommand, ASubmitAsVhciSendsAGetReport) {
    // CMD_SUBMIT seqnum 0x1234, devid 65538, IN, ep 0, 8 bytes, then the setup packet of a
    // feature GET_REPORT in USB byte order.
    const std::uint8_t h[kUrbHeaderSize] = {
        0,    0,    0,    1,    0,    0,    0x12, 0x34, 0, 1,
        0,    2,    0,    0,    0,    1,    0,    0,    0, 0,  // common part
        0,    0,    0,    0,    0,    0,    0,    8,    0, 0,
        0,    0,    0,    0,    0,    0,    0,    0,    0, 0,  // flags .. interval
        0xA1, 0x01, 0x00, 0x03, 0x00, 0x00, 0x08, 0x00};
    const auto c = DecodeCommand(h);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->command, kCmdSubmit);
    EXPECT_EQ(c->seqnum, 0x1234u);
    EXPECT_EQ(c->devId, 65538u);
    EXPECT_EQ(c->direction, kDirIn);
    EXPECT_EQ(c->transferBufferLength, 8u);
    EXPECT_EQ(c->setup.bmRequestType, 0xA1);
    EXPECT_EQ(c->setup.bRequest, 0x01);
    // The setup packet is little-endian inside an otherwise big-endian header: bytes 00 03 give
    // 0x0300, and 08 00 give a wLength of 8.
    EXPECT_EQ(c->setup.wValue, 0x0300);
    EXPECT_EQ(c->setup.wLength, 8);
    EXPECT_EQ(c->payloadSize(), 0u) << "an IN submit carries no data";
}

TEST(DecodeCommand, AnOutSubmitCarriesItsBufferAndAnUnlinkNamesItsUrbAt0x14) {
    // The bytes not listed are zero, so the direction word is 0 and the command is an OUT submit
    // with seqnum 7.
    std::uint8_t h[kUrbHeaderSize] = {0, 0, 0, 1, 0, 0, 0, 7};
    h[27] = 8;  // transfer_buffer_length, direction 0 (OUT)
    EXPECT_EQ(DecodeCommand(h)->payloadSize(), 8u);

    std::uint8_t u[kUrbHeaderSize] = {0, 0, 0, 2, 0, 0, 0, 9};
    // The first word after the common part, where a submit has its transfer flags. It names the
    // URB to cancel (7), while the unlink has a seqnum of its own (9).
    u[0x14 + 3] = 7;
    const auto c = DecodeCommand(u);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->command, kCmdUnlink);
    EXPECT_EQ(c->seqnum, 9u);
    EXPECT_EQ(c->unlinkSeqnum, 7u);
    EXPECT_EQ(c->payloadSize(), 0u);

    // 3 and 4 are the codes of the two replies, which a client doesn't send; 0 and 5 lie just
    // outside the defined range.
    for (const std::uint8_t code :
         {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{4}, std::uint8_t{5}}) {
        std::uint8_t other[kUrbHeaderSize] = {0, 0, 0, code};
        EXPECT_FALSE(DecodeCommand(other)) << "command " << int{code};
    }
}

TEST(RetSubmit, InDataFollowsOutOnlyCountsAndAStallCarriesNothing) {
    // One reply to encode, with the actual length its header must state and the total size it must
    // have.
    struct Case {
        std::uint32_t direction;
        std::int32_t status;
        std::vector<std::uint8_t> data;
        std::uint32_t outLength;
        std::uint8_t actualLength;
        std::size_t size;
    };
    // The OUT success reports 8 bytes taken but stays at 48, as no data follows it. The IN stall
    // is given two bytes that must be dropped, with an actual length of 0.
    const Case cases[] = {
        {kDirIn, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 8, 56},
        {kDirIn, 0, {}, 0, 0, 48},
        {kDirOut, 0, {}, 8, 8, 48},
        {kDirIn, kStatusStall, {1, 2}, 0, 0, 48},
        {kDirOut, kStatusStall, {}, 8, 0, 48},
    };
    for (const Case& c : cases) {
        const auto m = EncodeRetSubmit(0xABCD, c.direction, c.status, c.data, c.outLength);
        ASSERT_EQ(m.size(), c.size);
        EXPECT_EQ(m[3], kRetSubmit);
        EXPECT_EQ(m[6], 0xAB);
        EXPECT_EQ(m[7], 0xCD);
        // The signed status travels as its two's complement bit pattern, so the comparison is made
        // unsigned.
        EXPECT_EQ(ReadBe32(&m[20]), static_cast<std::uint32_t>(c.status));
        EXPECT_EQ(ReadBe32(&m[24]), c.actualLength);
        if (c.size > 48) {
            EXPECT_EQ(std::vector<std::uint8_t>(m.begin() + 48, m.end()), c.data);
        }
    }
    // A status of -32 reads back as 0xFFFFFFE0. The pointer into the temporary vector is good here
    // because the temporary lives until the full expression ends.
    EXPECT_EQ(ReadBe32(&EncodeRetSubmit(1, kDirIn, kStatusStall, {})[20]), 0xFFFFFFE0u);
}

TEST(RetUnlink, CarriesTheUnlinksOwnSeqnumAndItsStatus) {
    // 42 is the seqnum of the unlink request itself, not of the URB it cancelled.
    const auto m = EncodeRetUnlink(42, kStatusUnlinked);
    EXPECT_EQ(ReadBe32(&m[0]), kRetUnlink);
    EXPECT_EQ(ReadBe32(&m[4]), 42u);
    EXPECT_EQ(static_cast<std::int32_t>(ReadBe32(&m[20])), -104);
}

}  // namespace
}  // namespace vantrel::usbip
