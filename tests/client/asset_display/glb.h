// A binary glTF model for tests and benchmarks: one triangle, its buffer padded with unused
// bytes up to about `size` bytes when asked (a large model that is still valid).
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace test_models {

inline QByteArray triangleGlb(qsizetype size = 0)
{
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    QByteArray bin(reinterpret_cast<const char *>(positions), sizeof(positions));
    if (size > bin.size() + 1024)
        bin.append(QByteArray(size - 1024 - bin.size(), '\0'));
    while (bin.size() % 4)
        bin.append('\0');
    QByteArray json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
                      "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"buffers\":[{\"byteLength\":" +
        QByteArray::number(bin.size()) + "}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":36}],"
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,1,0]}]}";
    while (json.size() % 4)
        json.append(' ');
    const auto word = [](quint32 v) {
        QByteArray out(4, '\0');
        qToLittleEndian(v, out.data());
        return out;
    };
    QByteArray glb = "glTF" + word(2) + word(quint32(12 + 8 + json.size() + 8 + bin.size()));
    glb += word(quint32(json.size())) + "JSON" + json;
    glb += word(quint32(bin.size())) + QByteArray("BIN\0", 4) + bin;
    return glb;
}

} // namespace test_models
