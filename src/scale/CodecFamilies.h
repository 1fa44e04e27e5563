#pragma once

// The codecs of each protocol family, for MakeCodec.

#include "scale/Codec.h"

namespace scale {

std::unique_ptr<Codec> MakeXk3190ContinuousCodec();
std::unique_ptr<Codec> MakeXk3190EqualsCodec(bool reversed);
std::unique_ptr<Codec> MakeXk3190A12Codec();
std::unique_ptr<Codec> MakeXk3190CommandCodec(int address);
std::unique_ptr<Codec> MakeToledoContinuousCodec();
std::unique_ptr<Codec> MakeSicsCodec();
std::unique_ptr<Codec> MakeAsciiStGsCodec();

} // namespace scale
