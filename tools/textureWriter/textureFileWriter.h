#pragma once
#include <cstdint>
#include <string>

// Stores an image as the texture the program makes of it at load: a DDS file that holds every
// face and mipmap level in the texture's own format, made by the program's texture loader
// with the settings its option words choose (format, levels, cube map). The program then
// copies the stored levels as they are instead of decoding and compressing the image at every
// start, and draws the same pixels.
namespace textureFileWriter {

// file: the bytes of an image file (DDS, BMP, TGA, JPG, PNG, also in the program's rearranged
// storage); options: the option words the program loads it with. False with the reason when
// the image cannot be read or made into a texture, or when the program would not take the
// stored file as it is (it would choose another format, level count or alpha for it, as for
// an image with alpha that is compressed at load, or a render target). An image with a side
// longer than maximumSide is refused, as a device of that maximum texture size refuses it.
bool storedTexture(const std::string& file, const std::string& options, std::string& dds, std::string& error,
                   uint32_t maximumSide = 16384);

}  // namespace textureFileWriter
