#!/usr/bin/env python3
"""Generates both sides of the engine interface from engine/interface/quonta_engine.idl.

Outputs (all under --out):
  client/engine_types_<group>.{h,cpp}  records and unions of one type group with Qt types, text forms,
                                   equality; engine_types.h includes every group, engine_types_fwd.h
                                   names them
  client/engine_enums.h            the enumerations (also read by the bridge's error types)
  client/engine_codec_<group>.{h,cpp}  WireCoder specialisations, one file per group (engine_codec.h: all)
  client/engine_generated.{h,cpp}  EngineApi, EngineApiImpl
  client/engine_content_hash.h     the content hash
  client/engine_samples.h          sample values of every type (used by tests)
  client/api/<module>.{h,cpp}      one top-level wrapper per function, one file per module
  engine/engine_types_<group>.h    the same types with standard-library types (namespace qe)
  engine/engine_enums.h            the enumerations alone (the error code of qe::Failure)
  engine/handlers/<module>.h       the handler slots of one interface module
  engine/engine_codec_<group>.{h,cpp}  qe::Coder specialisations
  engine/qe_content_hash.h         the content hash
  engine/engine_dispatch.{h,cpp}   qe::Handlers and the dispatch table
  interface_hash.txt               the content hash (for build logs)

Run with --list to print the output file names (CMake uses this at configure time).
"""
import argparse
import os
import re
import sys

PRIMITIVES = {
    # name: (qt type, std type, default literal, is_float)
    'bool': ('bool', 'bool', 'false'),
    'uint8': ('quint8', 'uint8_t', '0'),
    'uint16': ('quint16', 'uint16_t', '0'),
    'int32': ('qint32', 'int32_t', '0'),
    'uint32': ('quint32', 'uint32_t', '0'),
    'float32': ('float', 'float', '0'),
    'int64': ('qint64', 'int64_t', '0'),
    'uint64': ('quint64', 'uint64_t', '0'),
    'float64': ('double', 'double', '0'),
    'text': ('QString', 'std::string', None),
    'bytes': ('QByteArray', 'std::vector<uint8_t>', None),
}

CPP_RESERVED = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq signals slots emit foreach forever
import module linux unix errno stdin stdout stderr assert'''.split())


def ident(name):
    return name + '_' if name in CPP_RESERVED else name


def upper_first(s):
    return s[:1].upper() + s[1:]


def camel_path(path):
    return ''.join(upper_first(p) for part in path.split('/') for p in part.split('_'))


def member_class_suffix(name):
    s = upper_first(name)
    # model3D -> Model3d: capitals that follow a digit are not word starts
    return re.sub(r'(\d)([A-Z]+)$', lambda m: m.group(1) + m.group(2).lower(), s)


# ---------------------------------------------------------------- parsing

class Type:
    def __init__(self, name, args=()):
        self.name = name
        self.args = list(args)

    def __repr__(self):
        if self.args:
            return '%s<%s>' % (self.name, ', '.join(repr(a) for a in self.args))
        return self.name


def split_top(text, seps=','):
    parts, depth, cur, quote = [], 0, '', False
    for ch in text:
        if ch == '"':
            quote = not quote
        if not quote:
            if ch in '<([{':
                depth += 1
            elif ch in '>)]}':
                depth -= 1
            elif ch in seps and depth == 0:
                parts.append(cur)
                cur = ''
                continue
        cur += ch
    parts.append(cur)
    return [p.strip() for p in parts if p.strip()]


def parse_type(text):
    text = text.strip()
    m = re.match(r'^(\w+)\s*(?:<(.*)>)?$', text)
    if not m:
        raise SyntaxError('bad type: ' + text)
    args = [parse_type(a) for a in split_top(m.group(2))] if m.group(2) else []
    return Type(m.group(1), args)


def parse_field(text):
    # "name as textName: type": the code's name, and the one the text form prints where that text
    # is fixed elsewhere (a filter's text form is a cache key).
    m = re.match(r'^(\w+)(?:\s+as\s+(\w+))?\s*:\s*(.+?)(?:\s*=\s*(.+))?$', text.strip(), re.S)
    if not m:
        raise SyntaxError('bad field: ' + text)
    return {'name': m.group(1), 'text': m.group(2) or m.group(1), 'type': parse_type(m.group(3)), 'const': m.group(4)}


def strip_comment(line):
    out, quote = '', False
    for ch in line:
        if ch == '"':
            quote = not quote
        if ch == '#' and not quote:
            break
        out += ch
    return out


class Idl:
    def __init__(self, text):
        self.enums, self.records, self.unions, self.functions = {}, {}, {}, []
        self.order = []  # declared type names in file order
        self.group = {}  # declared type name -> the header group it is generated into
        self.groups = []  # group names in file order
        self.normalised = []
        lines = [strip_comment(l).rstrip() for l in text.splitlines()]
        module = None
        group = 'common'
        i = 0
        while i < len(lines):
            line = lines[i].strip()
            i += 1
            if not line:
                continue
            head = line.split(None, 1)[0]
            if head in ('enum', 'record', 'union'):
                body = line
                depth = body.count('{') - body.count('}')
                while depth > 0 or '{' not in body:
                    nxt = lines[i]
                    i += 1
                    body += '\n' + nxt
                    depth += nxt.count('{') - nxt.count('}')
                m = re.match(r'^(\w+)\s+(\w+)\s*\{(.*)\}\s*$', body, re.S)
                if not m:
                    raise SyntaxError('bad declaration: ' + body)
                kind, name, inner = m.groups()
                if name in self.enums or name in self.records or name in self.unions:
                    raise SyntaxError('declared twice: ' + name)
                items = split_top(inner, ',;\n')
                self.order.append(name)
                if kind != 'enum':
                    self.group[name] = group
                    if group not in self.groups:
                        self.groups.append(group)
                if kind == 'enum':
                    self.enums[name] = items
                elif kind == 'record':
                    self.records[name] = [parse_field(f) for f in items]
                else:
                    members = []
                    for it in items:
                        mm = re.match(r'^(\w+)\s*(?:\((.*)\))?$', it, re.S)
                        if not mm:
                            raise SyntaxError('bad union member: ' + it)
                        fields = [parse_field(f) for f in split_top(mm.group(2) or '')]
                        members.append({'name': mm.group(1), 'fields': fields})
                    self.unions[name] = members
                self.normalised.append(' '.join(body.split()))
            elif head == 'types':
                group = line.split()[1]
                if not re.match(r'^[a-z][a-z0-9_]*$', group) or group in ('enums', 'fwd'):
                    raise SyntaxError('bad type group: ' + line)
            elif head == 'module':
                module = line.split()[1]
                self.normalised.append(line)
            elif head == 'fn':
                m = re.match(r'^fn\s+(\d+)\s+(\w+)\s+(async|sync|stream|syncstream)\s+(text|engex|none)\s*'
                             r'\((.*)\)\s*->\s*(.+?)(\s+nowrapper)?$', line)
                if not m:
                    raise SyntaxError('bad function: ' + line)
                if module is None:
                    raise SyntaxError('function outside a module: ' + line)
                fid, name, kind, err, args, result, flag = m.groups()
                self.functions.append({
                    'id': int(fid), 'name': name, 'kind': kind, 'err': err, 'module': module,
                    'args': [parse_field(a) for a in split_top(args)],
                    'result': parse_type(result), 'wrapper': not flag,
                })
                self.normalised.append(' '.join(line.split()))
            else:
                raise SyntaxError('unknown line: ' + line)
        self.check()

    def check(self):
        known = set(PRIMITIVES) | set(self.enums) | set(self.records) | set(self.unions) | {'unit'}
        arity = {'list': 1, 'optional': 1, 'map': 2, 'tuple': 2}

        def walk(t, where):
            if t.name in arity:
                if len(t.args) != arity[t.name]:
                    raise SyntaxError('%s: %s takes %d type(s)' % (where, t.name, arity[t.name]))
            elif t.name not in known or t.args:
                raise SyntaxError('%s: unknown type %r' % (where, t))
            for a in t.args:
                walk(a, where)
        for n, fs in self.records.items():
            for f in fs:
                walk(f['type'], n)
        for n, ms in self.unions.items():
            for m in ms:
                for f in m['fields']:
                    walk(f['type'], n)
        ids = set()
        for f in self.functions:
            if f['id'] in ids:
                raise SyntaxError('duplicate function id %d' % f['id'])
            ids.add(f['id'])
            for a in f['args']:
                walk(a['type'], f['name'])
            walk(f['result'], f['name'])
        self.check_groups()

    def named(self, t, out=None):
        """The records and unions a type names, containers looked through."""
        out = [] if out is None else out
        if t.name in self.records or t.name in self.unions:
            out.append(t.name)
        for a in t.args:
            self.named(a, out)
        return out

    def fields_of(self, name):
        return self.records.get(name) or [f for m in self.unions.get(name, []) for f in m['fields']]

    def group_deps(self, group):
        """The other groups whose records the records of `group` hold, in file order."""
        used = set()
        for n in self.order:
            if self.group.get(n) == group:
                for f in self.fields_of(n):
                    used.update(self.group[d] for d in self.named(f['type']))
        return [g for g in self.groups if g in used and g != group]

    def groups_named(self, types):
        used = set()
        for t in types:
            used.update(self.group[d] for d in self.named(t))
        return [g for g in self.groups if g in used]

    def check_groups(self):
        state = {}

        def visit(g, path):
            if state.get(g) == 'done':
                return
            if state.get(g) == 'open':
                raise SyntaxError('type groups hold each other: ' + ' -> '.join(path + [g]))
            state[g] = 'open'
            for d in self.group_deps(g):
                visit(d, path + [g])
            state[g] = 'done'
        for g in self.groups:
            visit(g, [])

    def content_hash(self):
        h = 0x811C9DC5
        for b in '\n'.join(self.normalised).encode('utf-8'):
            h ^= b
            h = (h * 0x01000193) & 0xFFFFFFFF
        return h - (1 << 32) if h & 0x80000000 else h


# ---------------------------------------------------------------- type mapping

class Mapper:
    def __init__(self, idl, side):
        self.idl = idl
        self.side = side  # 'qt' or 'std'

    def cpp(self, t):
        if t.name == 'unit':
            return 'void'
        if t.name in PRIMITIVES:
            return PRIMITIVES[t.name][0 if self.side == 'qt' else 1]
        if t.name == 'list':
            return ('QList<%s>' if self.side == 'qt' else 'std::vector<%s>') % self.cpp(t.args[0])
        if t.name == 'optional':
            return 'std::optional<%s>' % self.cpp(t.args[0])
        if t.name == 'map':
            return ('EngineMap<%s, %s>' if self.side == 'qt' else 'Map<%s, %s>') % (self.cpp(t.args[0]), self.cpp(t.args[1]))
        if t.name == 'tuple':
            return 'std::pair<%s, %s>' % (self.cpp(t.args[0]), self.cpp(t.args[1]))
        return t.name

    def default_init(self, t):
        if t.name in PRIMITIVES and PRIMITIVES[t.name][2] is not None:
            return ' = ' + PRIMITIVES[t.name][2]
        if t.name in self.idl.enums:
            return ' = %s::%s' % (t.name, ident(self.idl.enums[t.name][0]))
        return ''

    def literal(self, lit, t):
        lit = lit.strip()
        if lit == 'absent':
            return 'std::nullopt'
        if lit == '[]':
            return '%s{}' % self.cpp(t)
        if lit.startswith('"'):
            return ('QStringLiteral(%s)' if self.side == 'qt' else 'std::string(%s)') % lit
        m = re.match(r'^(\w+)\.(\w+)$', lit)
        if m and m.group(1) in self.idl.enums:
            return '%s::%s' % (m.group(1), ident(m.group(2)))
        inner = t.args[0] if t.name == 'optional' else t
        return '%s(%s)' % (self.cpp(inner), lit)


def param_type(cpp_type):
    simple = {'bool', 'quint8', 'quint16', 'qint32', 'quint32', 'float', 'qint64', 'quint64', 'double',
              'uint8_t', 'uint16_t', 'int32_t', 'uint32_t', 'int64_t', 'uint64_t'}
    return cpp_type if cpp_type in simple else 'const %s &' % cpp_type


# ---------------------------------------------------------------- client (Qt) side

HEADER = '// Generated from quonta_engine.idl by tools/gen_interface.py. Do not edit.'


# Group files sit beside the umbrella headers, so a generated include always finds its own side's
# file first (a test that holds both codecs sees both generated folders).
def type_file(group):
    return 'engine_types_%s' % group


def codec_file(group):
    return 'engine_codec_%s' % group


def emit_order(idl, group):
    """The records and unions of one group, each after the ones it holds by value."""
    emitted, out = set(), []

    def emit(name, stack=()):
        if name in emitted or name in stack or idl.group.get(name) != group:
            return  # recursion goes through a container (Folder.children), which allows it
        for f in idl.fields_of(name):
            for d in idl.named(f['type']):
                if d != name:
                    emit(d, stack + (name,))
        emitted.add(name)
        out.append(name)
    for n in idl.order:
        emit(n)
    return out


def gen_client_types(idl, q):
    """The records of each type group in a header of its own (types/<group>.h), so a source
    includes and recompiles for the records it uses only; engine_types.h includes them all.
    Enumerations have a header of their own, so the error code reaches the bridge's error types
    without any record."""
    files = {}
    e = [HEADER, '#pragma once', '#include "bridge/engine_values.h"', '']
    ec = [HEADER, '#include "engine_enums.h"', '']
    for n in idl.order:
        if n in idl.enums:
            vals = idl.enums[n]
            e.append('enum class %s : qint32 { %s };' % (n, ', '.join(ident(v) for v in vals)))
            e.append('QString toString(%s value);' % n)
            e.append('inline size_t qHash(%s v, size_t seed = 0) { return ::qHash(qint32(v), seed); }' % n)
            e.append('template<> struct EnumInfo<%s> { static constexpr qint32 count = %d; };' % (n, len(vals)))
            e.append('')
            ec.append('QString toString(%s value)\n{\n    switch (value) {' % n)
            for v in vals:
                ec.append('    case %s::%s: return QStringLiteral("%s.%s");' % (n, ident(v), n, v))
            ec.append('    }\n    return QStringLiteral("%s.?");\n}\n' % n)
    files['engine_enums.h'] = '\n'.join(e) + '\n'
    files['engine_enums.cpp'] = '\n'.join(ec) + '\n'

    fwd = [HEADER, '// Every record and union by name, for headers that pass them by reference only.',
           '#pragma once', '']
    for n in idl.order:
        if n in idl.records or n in idl.unions:
            fwd.append('%s %s;' % ('struct' if n in idl.records else 'class', n))
    files['engine_types_fwd.h'] = '\n'.join(fwd) + '\n'

    def field_decl(f):
        return '    %s %s%s;' % (q.cpp(f['type']), ident(f['name']), q.default_init(f['type']))

    def emit_record(n, h, c):
        fields = idl.records[n]
        h.append('struct %s {' % n)
        for f in fields:
            h.append(field_decl(f))
        h.append('')
        for f in fields:
            t = q.cpp(f['type'])
            h.append('    [[nodiscard]] %s with%s(%s v) const { auto c = *this; c.%s = std::move(v); return c; }'
                     % (n, upper_first(f['name']), t, ident(f['name'])))
        h.append('    bool operator==(const %s &o) const;' % n)
        h.append('    bool operator!=(const %s &o) const { return !(*this == o); }' % n)
        h.append('    QString toString() const;')
        h.append('};')
        h.append('size_t qHash(const %s &v, size_t seed = 0);' % n)
        h.append('bool deepEquals(const %s &a, const %s &b);' % (n, n))
        h.append('inline QString textOf(const %s &v) { return v.toString(); }' % n)
        h.append('')
        eq = ' && '.join('sameValue(%s, o.%s)' % (ident(f['name']), ident(f['name'])) for f in fields) or 'true'
        c.append('bool %s::operator==(const %s &o) const\n{\n    return %s;\n}\n' % (n, n, eq))
        deq = ' && '.join('deepEquals(a.%s, b.%s)' % (ident(f['name']), ident(f['name'])) for f in fields) or 'true'
        c.append('bool deepEquals(const %s &a, const %s &b)\n{\n    return %s;\n}\n' % (n, n, deq))
        c.append('size_t qHash(const %s &v, size_t seed)\n{\n    size_t h = seed;' % n)
        for f in fields:
            c.append('    h ^= hashOf(v.%s);' % ident(f['name']))
        c.append('    return h;\n}\n')
        parts = ' + QStringLiteral(", ") + '.join('QStringLiteral("%s: ") + textOf(%s)' % (f['text'], ident(f['name'])) for f in fields)
        c.append('QString %s::toString() const\n{\n    return QStringLiteral("%s(")%s + QStringLiteral(")");\n}\n'
                 % (n, n, (' + ' + parts) if fields else ''))

    def emit_union(n, h, c):
        members = idl.unions[n]
        classes = ['%s_%s' % (n, member_class_suffix(m['name'])) for m in members]
        for m, cls in zip(members, classes):
            h.append('struct %s {' % cls)
            for f in m['fields']:
                h.append(field_decl(f))
            h.append('    bool operator==(const %s &o) const;' % cls)
            h.append('};')
            eq = ' && '.join('deepEquals(%s, o.%s)' % (ident(f['name']), ident(f['name'])) for f in m['fields']) or 'true'
            c.append('bool %s::operator==(const %s &o) const\n{\n    return %s;\n}\n' % (cls, cls, eq))
        h.append('')
        for cls in classes:
            h.append('size_t memberHash(const %s &m);' % cls)
        h.append('class %s {' % n)
        h.append('public:')
        h.append('    using Variant = std::variant<%s>;' % ', '.join(classes))
        h.append('    %s() = default;' % n)
        for cls in classes:
            h.append('    %s(%s v) : m_value(std::move(v)) {}' % (n, cls))
        for m, cls in zip(members, classes):
            params = ', '.join('%s %s' % (q.cpp(f['type']), ident(f['name'])) for f in m['fields'])
            args = ', '.join('std::move(%s)' % ident(f['name']) for f in m['fields'])
            h.append('    static %s %s(%s) { return %s(%s{%s}); }' % (n, ident(m['name']), params, n, cls, args))
        h.append('    qint32 tag() const { return qint32(m_value.index()); }')
        h.append('    const Variant &variant() const { return m_value; }')
        h.append('    template<class T> bool is() const { return std::holds_alternative<T>(m_value); }')
        h.append('    template<class T> const T *as() const { return std::get_if<T>(&m_value); }')
        h.append('    template<class... F> decltype(auto) visit(F &&...f) const { return std::visit(Overloaded{std::forward<F>(f)...}, m_value); }')
        h.append('    bool operator==(const %s &o) const { return m_value == o.m_value; }' % n)
        h.append('    bool operator!=(const %s &o) const { return !(m_value == o.m_value); }' % n)
        h.append('    QString toString() const;')
        h.append('private:')
        h.append('    Variant m_value;')
        h.append('};')
        h.append('size_t qHash(const %s &v, size_t seed = 0);' % n)
        h.append('inline bool deepEquals(const %s &a, const %s &b) { return a == b; }' % (n, n))
        h.append('inline QString textOf(const %s &v) { return v.toString(); }' % n)
        h.append('')
        c.append('QString %s::toString() const\n{\n    switch (m_value.index()) {' % n)
        for i, (m, cls) in enumerate(zip(members, classes)):
            c.append('    case %d: {' % i)
            if m['fields']:
                c.append('        const auto &m = std::get<%d>(m_value);' % i)
                parts = ' + QStringLiteral(", ") + '.join('QStringLiteral("%s: ") + textOf(m.%s)' % (f['text'], ident(f['name'])) for f in m['fields'])
                c.append('        return QStringLiteral("%s.%s(") + %s + QStringLiteral(")");' % (n, m['name'], parts))
            else:
                c.append('        return QStringLiteral("%s.%s()");' % (n, m['name']))
            c.append('    }')
        c.append('    }\n    return QString();\n}\n')
        c.append('size_t qHash(const %s &v, size_t seed)\n{\n    size_t h = seed ^ ::qHash(v.tag());' % n)
        c.append('    std::visit([&h](const auto &m) { h ^= memberHash(m); }, v.variant());')
        c.append('    return h;\n}\n')
        for m, cls in zip(members, classes):
            c.append('size_t memberHash(const %s &m)\n{\n    size_t h = 0;' % cls)
            for f in m['fields']:
                c.append('    h ^= hashOf(m.%s);' % ident(f['name']))
            c.append('    Q_UNUSED(m);\n    return h;\n}\n')

    umbrella = [HEADER, '// Every record of the interface. Sources include the group headers (engine_types_<group>.h) of the',
                '// records they use; this one is for the codec, the samples and tests that walk every type.',
                '#pragma once', '#include "engine_enums.h"']
    for g in idl.groups:
        base = type_file(g)
        h = [HEADER, '#pragma once', '#include "bridge/engine_values.h"', '#include "engine_enums.h"']
        h += ['#include "%s.h"' % type_file(d) for d in idl.group_deps(g)]
        h.append('')
        names = emit_order(idl, g)
        for n in names:
            h.append('%s %s;' % ('struct' if n in idl.records else 'class', n))
        h.append('')
        c = [HEADER, '#include "%s.h"' % base, '']
        for n in names:
            (emit_record if n in idl.records else emit_union)(n, h, c)
        files[base + '.h'] = '\n'.join(h) + '\n'
        files[base + '.cpp'] = '\n'.join(c) + '\n'
        umbrella.append('#include "%s.h"' % base)
    files['engine_types.h'] = '\n'.join(umbrella) + '\n'
    return files


def gen_codec(idl, m, side):
    """WireCoder specialisations for the client ('qt') or qe::Coder for the engine ('std'): one
    header and source per type group (the enumerations form one of their own), and
    engine_codec.h including them all."""
    if side == 'qt':
        coder, w, r, ns_open, ns_close = 'WireCoder', 'WireWriter', 'WireReader', '', ''
        base_inc = '#include "bridge/wire_codec.h"'
        enum_err = 'throw EngineRangeError(QStringLiteral("Enumeration index %1 out of range for %2").arg(i).arg(QStringLiteral("{n}")))'
        tag_err = 'throw EngineUnimplementedError(QString())'
    else:
        coder, w, r, ns_open, ns_close = 'Coder', 'Writer', 'Reader', 'namespace qe {\n', '} // namespace qe\n'
        base_inc = '#include "abi/wire.h"'
        enum_err = 'throw WireError("enumeration index out of range for {n}")'
        tag_err = 'throw WireError("unknown union tag")'
    files = {}
    sections = [('enums', [n for n in idl.order if n in idl.enums], ['engine_enums.h'])]
    for g in idl.groups:
        sections.append((g, [n for n in idl.order if idl.group.get(n) == g],
                         ['%s.h' % type_file(g), '%s.h' % codec_file('enums')]
                         + ['%s.h' % codec_file(d) for d in idl.group_deps(g)]))
    # The two sides' lists read alike; the comment tells them apart for the compiler too, which
    # takes two identical files for one under #pragma once.
    umbrella = [HEADER, '// Every %s specialisation of the interface.' % coder, '#pragma once']
    for group, names, incs in sections:
        base = codec_file(group)
        umbrella.append('#include "%s.h"' % base)
        h = [HEADER, '#pragma once', base_inc] + ['#include "%s"' % i for i in incs] + ['', ns_open]
        c = [HEADER, '#include "%s.h"' % base, '', ns_open]
        for n in names:
            h.append('template<> struct %s<%s> {\n    static void write(%s &w, const %s &v);\n    static %s read(%s &r);\n};'
                     % (coder, n, w, n, n, r))
            if n in idl.enums:
                c.append('void %s<%s>::write(%s &w, const %s &v) { w.putI32(int32_t(v)); }' % (coder, n, w, n))
                c.append('%s %s<%s>::read(%s &r)\n{\n    const auto i = r.getI32();\n    if (i < 0 || i >= %d)\n        %s;\n    return %s(i);\n}\n'
                         % (n, coder, n, r, len(idl.enums[n]), enum_err.replace('{n}', n), n))
            elif n in idl.records:
                fs = idl.records[n]
                c.append('void %s<%s>::write(%s &w, const %s &v)\n{' % (coder, n, w, n))
                for f in fs:
                    c.append('    %s<%s>::write(w, v.%s);' % (coder, m.cpp(f['type']), ident(f['name'])))
                if not fs:
                    c.append('    (void)w; (void)v;')
                c.append('}\n')
                c.append('%s %s<%s>::read(%s &r)\n{\n    %s v;' % (n, coder, n, r, n))
                for f in fs:
                    c.append('    v.%s = %s<%s>::read(r);' % (ident(f['name']), coder, m.cpp(f['type'])))
                if not fs:
                    c.append('    (void)r;')
                c.append('    return v;\n}\n')
            else:
                members = idl.unions[n]
                c.append('void %s<%s>::write(%s &w, const %s &v)\n{' % (coder, n, w, n))
                c.append('    w.putI32(int32_t(v.%s));' % ('tag()' if side == 'qt' else 'value.index()'))
                c.append('    switch (%s) {' % ('v.tag()' if side == 'qt' else 'v.value.index()'))
                for i, mem in enumerate(members):
                    c.append('    case %d: {' % i)
                    if mem['fields']:
                        c.append('        const auto &m = std::get<%d>(%s);' % (i, 'v.variant()' if side == 'qt' else 'v.value'))
                    for f in mem['fields']:
                        c.append('        %s<%s>::write(w, m.%s);' % (coder, m.cpp(f['type']), ident(f['name'])))
                    c.append('        break;\n    }')
                c.append('    }\n}\n')
                c.append('%s %s<%s>::read(%s &r)\n{\n    switch (r.getI32()) {' % (n, coder, n, r))
                for i, mem in enumerate(members):
                    cls = '%s_%s' % (n, member_class_suffix(mem['name']))
                    c.append('    case %d: {\n        %s m;' % (i, cls))
                    for f in mem['fields']:
                        c.append('        m.%s = %s<%s>::read(r);' % (ident(f['name']), coder, m.cpp(f['type'])))
                    c.append('        return %s;\n    }' % ('%s(std::move(m))' % n if side == 'qt' else '%s{std::move(m)}' % n))
                c.append('    }\n    %s;\n}\n' % tag_err)
        h.append(ns_close)
        c.append(ns_close)
        files[base + '.h'] = '\n'.join(h) + '\n'
        files[base + '.cpp'] = '\n'.join(c) + '\n'
    files['engine_codec.h'] = '\n'.join(umbrella) + '\n'
    return files


ERR_KIND = {'text': 'EngineErrorKind::Text', 'engex': 'EngineErrorKind::EngineException', 'none': 'EngineErrorKind::None'}


def sorted_params(fn):
    return sorted([a for a in fn['args'] if a['const'] is None], key=lambda a: a['name'])


def client_result(fn, q):
    t = q.cpp(fn['result'])
    if fn['kind'] in ('stream', 'syncstream'):
        return 'std::shared_ptr<EngineStream>'
    if fn['kind'] == 'sync':
        return t
    return 'QCoro::Task<%s>' % t


def method_name(fn):
    return 'engineApi' + camel_path(fn['module']) + upper_first(fn['name'])


def gen_client_api(idl, q, content_hash):
    # Records are only named here (the wrappers include the groups they use), so an edit to a
    # record leaves the call surface and every wrapper untouched.
    h = [HEADER, '#pragma once',
         '#include "bridge/engine_call.h"', '#include "bridge/engine_stream.h"', '#include "engine_enums.h"',
         '#include "engine_types_fwd.h"', '#include <QCoroTask>', '',
         'class EngineApi {', 'public:', '    virtual ~EngineApi() = default;']
    hash_h = [HEADER, '#pragma once', '#include <QtGlobal>', '',
              '// Both sides are built from the same interface description; a mismatch means one was not rebuilt.',
              'inline constexpr qint32 kEngineContentHash = %d;' % content_hash, '']
    impl = ['class EngineApiImpl : public EngineApiImplPlatform, public EngineApi {', 'public:',
            '    using EngineApiImplPlatform::EngineApiImplPlatform;']
    c = [HEADER, '#include "engine_generated.h"', '#include "engine_codec.h"', '']
    for fn in idl.functions:
        params = ', '.join('%s %s' % (q.cpp(a['type']), ident(a['name'])) for a in sorted_params(fn))
        res = client_result(fn, q)
        h.append('    virtual %s %s(%s) = 0;' % (res, method_name(fn), params))
        impl.append('    %s %s(%s) override;' % (res, method_name(fn), params))
        rt = q.cpp(fn['result'])
        writes = []
        for a in fn['args']:
            val = q.literal(a['const'], a['type']) if a['const'] is not None else ident(a['name'])
            writes.append('WireCoder<%s>::write(w, %s);' % (q.cpp(a['type']), val))
        captures = ', '.join([ident(a['name']) for a in sorted_params(fn)])
        write_body = ' '.join(writes) if writes else '(void)w;'
        c.append('%s EngineApiImpl::%s(%s)\n{' % (res, method_name(fn), params))
        # A named std::function, not a lambda-typed local: a coroutine frame holding a lambda has
        # a member without linkage, which GCC reports for every function in a unity build.
        c.append('    EngineEncodeFn encode = [%s](WireWriter &w) { %s };' % (captures, write_body))
        if fn['kind'] == 'async':
            c.append('    co_return co_await handler().runAsyncCall<%s>(%d, std::move(encode), %s);'
                     % (rt, fn['id'], ERR_KIND[fn['err']]))
        elif fn['kind'] == 'sync':
            c.append('    return handler().runSyncCall<%s>(%d, std::move(encode), %s);' % (rt, fn['id'], ERR_KIND[fn['err']]))
        elif fn['kind'] == 'stream':
            c.append('    return handler().runAsyncStreamCall<%s>(%d, std::move(encode), %s);'
                     % (rt, fn['id'], ERR_KIND[fn['err']]))
        else:
            c.append('    return handler().runSyncStreamCall(%d, std::move(encode), %s);' % (fn['id'], ERR_KIND[fn['err']]))
        c.append('}\n')
    h.append('};\n')
    impl.append('};\n')
    return '\n'.join(h + impl) + '\n', '\n'.join(c) + '\n', '\n'.join(hash_h) + '\n'


def module_file(module):
    return 'api/%s' % module


def args_struct(fn):
    return upper_first(fn['name']) + 'Args'


def emit_api_wrapper(fn, q, h, c):
    """One wrapper in namespace api. With more than one argument it takes an argument struct whose
    fields keep the sorted order, so a call reads `api::f({.a = x, .b = y})` and two neighbouring
    arguments of one type cannot be swapped unnoticed. Inside a coroutine, build the call in a
    statement of its own and await it after (`auto call = api::f({...}); co_await call;`): GCC 12
    miscompiles a braced struct with members to destroy that is built inside an awaited expression
    (tools/check_awaited_structs.py guards that)."""
    ps = sorted_params(fn)
    res = client_result(fn, q)
    name = ident(fn['name'])
    if len(ps) > 1:
        st = args_struct(fn)
        h.append('struct %s {' % st)
        for a in ps:
            h.append('    %s %s%s;' % (q.cpp(a['type']), ident(a['name']), q.default_init(a['type'])))
        h.append('};')
        params = '%s args' % st
        args = ', '.join('std::move(args.%s)' % ident(a['name']) for a in ps)
    else:
        params = ', '.join('%s %s' % (q.cpp(a['type']), ident(a['name'])) for a in ps)
        args = ', '.join('std::move(%s)' % ident(a['name']) for a in ps)
    h.append('%s %s(%s);\n' % (res, name, params))
    c.append('%s %s(%s)\n{' % (res, name, params))
    if fn['kind'] == 'async':
        c.append('    auto &engine = EngineLib::instance().api();')
        c.append('    co_return co_await engine.%s(%s);' % (method_name(fn), args))
    else:
        c.append('    return EngineLib::instance().api().%s(%s);' % (method_name(fn), args))
    c.append('}\n')


def gen_client_wrappers(idl, q):
    files = {}
    by_module = {}
    for fn in idl.functions:
        by_module.setdefault(fn['module'], []).append(fn)
    for module, fns in by_module.items():
        base = module_file(module)
        # The header names only the records: a caller recompiles when a function of this module
        # changes, not when any function of the interface does.
        named = [a['type'] for fn in fns for a in fn['args']] + [fn['result'] for fn in fns]
        h = [HEADER, '// Top-level wrappers of the engine module "%s".' % module, '#pragma once',
             '#include "bridge/engine_values.h"', '#include "engine_enums.h"']
        h += ['#include "%s.h"' % type_file(g) for g in idl.groups_named(named)]
        h += ['#include "bridge/engine_stream.h"', '#include <QCoroTask>', '#include <memory>', '']
        c = [HEADER, '#include "%s.h"' % base, '#include "engine_generated.h"', '#include "bridge/engine_lib.h"', '']
        h.append('namespace api {\n')
        c.append('namespace api {\n')
        for fn in fns:
            if fn['wrapper']:
                emit_api_wrapper(fn, q, h, c)
        h.append('} // namespace api\n')
        c.append('} // namespace api\n')
        files[base + '.h'] = '\n'.join(h) + '\n'
        files[base + '.cpp'] = '\n'.join(c) + '\n'
    return files


def gen_client_samples(idl, q):
    """Sample values of every declared type: variant 0 keeps optionals absent and lists empty,
    variant 1 fills everything with awkward values (unicode, high bits)."""
    out = ['// Generated from quonta_engine.idl by tools/gen_interface.py. Do not edit.', '#pragma once',
           '#include "engine_codec.h"', '#include "bridge/engine_samples_base.h"', '']
    for n in idl.order:
        out.append('template<> struct Sample<%s> { static QList<%s> all(); };' % (n, n))
    out.append('')
    for n in idl.order:
        out.append('inline QList<%s> Sample<%s>::all()\n{' % (n, n))
        if n in idl.enums:
            out.append('    return {%s};' % ', '.join('%s::%s' % (n, ident(v)) for v in idl.enums[n]))
        elif n in idl.records:
            out.append('    QList<%s> out;' % n)
            out.append('    for (int variant = 0; variant < 2; ++variant) {')
            out.append('        %s v;' % n)
            for f in idl.records[n]:
                out.append('        v.%s = sampleOf<%s>(variant);' % (ident(f['name']), q.cpp(f['type'])))
            out.append('        out.append(v);\n    }\n    return out;')
        else:
            out.append('    QList<%s> out;' % n)
            for mem in idl.unions[n]:
                cls = '%s_%s' % (n, member_class_suffix(mem['name']))
                out.append('    for (int variant = 0; variant < %d; ++variant) {' % (2 if mem['fields'] else 1))
                out.append('        %s m;' % cls)
                for f in mem['fields']:
                    out.append('        m.%s = sampleOf<%s>(variant);' % (ident(f['name']), q.cpp(f['type'])))
                out.append('        out.append(%s(m));\n    }' % n)
            out.append('    return out;')
        out.append('}\n')
    out.append('#define QUONTA_FOR_EACH_ENGINE_TYPE(X) \\')
    out.append(' \\\n'.join('    X(%s)' % n for n in idl.order))
    out.append('')
    return '\n'.join(out) + '\n'


# ---------------------------------------------------------------- engine (std) side

def gen_engine_types(idl, s):
    """The engine's records, one header per type group as on the client side, and engine_types.h
    including them all."""
    files = {}
    e = [HEADER, '#pragma once', '#include <cstdint>', '', 'namespace qe {', '']
    for n in idl.order:
        if n in idl.enums:
            e.append('enum class %s : int32_t { %s };' % (n, ', '.join(ident(v) for v in idl.enums[n])))
            e.append('inline const char *nameOf(%s v)\n{\n    static const char *const names[] = {%s};\n    return names[int32_t(v)];\n}'
                     % (n, ', '.join('"%s"' % v for v in idl.enums[n])))
    e.append('\n} // namespace qe\n')
    files['engine_enums.h'] = '\n'.join(e) + '\n'

    def fields(fs):
        return ['    %s %s%s;' % (s.cpp(f['type']), ident(f['name']), s.default_init(f['type'])) for f in fs]

    def same(fs):
        return ' && '.join('%s == o.%s' % (ident(f['name']), ident(f['name'])) for f in fs) or 'true'

    umbrella = [HEADER, '// Every record of the interface; engine sources include the groups they use.',
                '#pragma once', '#include "engine_enums.h"']
    for g in idl.groups:
        base = type_file(g)
        umbrella.append('#include "%s.h"' % base)
        h = [HEADER, '#pragma once', '#include "abi/values.h"', '#include "engine_enums.h"']
        h += ['#include "%s.h"' % type_file(d) for d in idl.group_deps(g)]
        h += ['', 'namespace qe {', '']
        names = emit_order(idl, g)
        for n in names:
            h.append('struct %s;' % n)
        h.append('')
        for n in names:
            if n in idl.records:
                h.append('struct %s {' % n)
                h += fields(idl.records[n])
                h.append('    bool operator==(const %s &) const;' % n)
                h.append('};\n')
            else:
                classes = []
                for mem in idl.unions[n]:
                    cls = '%s_%s' % (n, member_class_suffix(mem['name']))
                    classes.append(cls)
                    h.append('struct %s {' % cls)
                    h += fields(mem['fields'])
                    h.append('    bool operator==(const %s &) const;' % cls)
                    h.append('};')
                h.append('struct %s {\n    std::variant<%s> value;\n    bool operator==(const %s &) const;\n};\n'
                         % (n, ', '.join(classes), n))
        # comparisons are defined out of line so recursive records (Folder.children) work
        for n in names:
            if n in idl.records:
                h.append('inline bool %s::operator==(const %s &o) const { return %s; }' % (n, n, same(idl.records[n])))
            else:
                for mem in idl.unions[n]:
                    cls = '%s_%s' % (n, member_class_suffix(mem['name']))
                    h.append('inline bool %s::operator==(const %s &o) const { %sreturn %s; }'
                             % (cls, cls, '' if mem['fields'] else '(void)o; ', same(mem['fields'])))
                h.append('inline bool %s::operator==(const %s &o) const { return value == o.value; }' % (n, n))
        h.append('\n} // namespace qe\n')
        files[base + '.h'] = '\n'.join(h) + '\n'
    files['engine_types.h'] = '\n'.join(umbrella) + '\n'
    return files


def handler_group(module):
    """The slot group of one interface module: "tags/read" -> TagsReadHandlers in handlers/tags_read.h."""
    return camel_path(module) + 'Handlers', 'handlers/%s.h' % module.replace('/', '_')


def modules_in_order(idl):
    out = []
    for fn in idl.functions:
        if fn['module'] not in out:
            out.append(fn['module'])
    return out


def slot_decl(fn, s):
    args = [s.cpp(a['type']) for a in fn['args']]
    if fn['kind'] in ('stream', 'syncstream'):
        args = ['StreamSink'] + args
    return '    std::function<%s(%s)> %s;' % (s.cpp(fn['result']), ', '.join(args), ident(fn['name']))


def gen_engine_handler_groups(idl, s):
    """One header per interface module with that module's slots, so an engine module that fills
    them recompiles only when one of its own functions changes."""
    files = {'handlers/module_handlers.h': '\n'.join([
        '// Generated from quonta_engine.idl by tools/gen_interface.py. Do not edit.', '#pragma once', '',
        'namespace qe {', '',
        '// The slot groups one engine module fills: ModuleHandlers<TagsReadHandlers, TagsWriteHandlers>.',
        '// Its register function sees these groups only; registerInto (engine_dispatch.h) copies them',
        '// in from the whole table and back out.',
        'template<class... Groups> struct ModuleHandlers : Groups... {};', '',
        '} // namespace qe', ''])}
    for module in modules_in_order(idl):
        name, path = handler_group(module)
        fns = [fn for fn in idl.functions if fn['module'] == module]
        named = [a['type'] for fn in fns for a in fn['args']] + [fn['result'] for fn in fns]
        h = [HEADER, '#pragma once', '#include "abi/values.h"', '#include "engine_enums.h"']
        h += ['#include "%s.h"' % type_file(g) for g in idl.groups_named(named)]
        h += ['#include "abi/stream_sink.h"', '#include "handlers/module_handlers.h"',
             '#include <functional>', '', 'namespace qe {', '',
             '// The engine functions of the module "%s"; an empty slot answers "Not implemented".' % module,
             'struct %s {' % name]
        for fn in idl.functions:
            if fn['module'] == module:
                h.append(slot_decl(fn, s))
        h += ['};', '', '} // namespace qe', '']
        files[path] = '\n'.join(h)
    return files


def gen_engine_dispatch(idl, s, content_hash):
    groups = [handler_group(m) for m in modules_in_order(idl)]
    h = [HEADER, '#pragma once', '#include "abi/wire.h"', '#include "abi/stream_sink.h"', '#include <functional>']
    h += ['#include "%s"' % path for _, path in groups]
    h += ['', 'namespace qe {', '',
         'enum class ErrorKind { Text, EngineException, None };',
         'enum class CallKind { Async, Sync, Stream, SyncStream };', '',
         'struct FunctionInfo {\n    int32_t id;\n    const char *name;\n    const char *module;\n    CallKind kind;\n    ErrorKind error;\n};',
         'const FunctionInfo *findFunction(int32_t id);', 'const std::vector<FunctionInfo> &allFunctions();', '',
         '// One slot per engine function, grouped by interface module; a module fills in the slots it',
         '// implements. A slot left empty answers an error naming the function.',
         'struct Handlers : %s {};' % ', '.join(name for name, _ in groups), '',
         '// Runs a module\'s register function on the groups it names, then stores what it filled in.',
         'template<class... Groups> void registerInto(Handlers &handlers, void (*reg)(ModuleHandlers<Groups...> &))',
         '{',
         '    ModuleHandlers<Groups...> slots{static_cast<Groups &>(handlers)...};',
         '    reg(slots);',
         '    ((static_cast<Groups &>(handlers) = static_cast<Groups &>(slots)), ...);',
         '}',
         '// The same for a register function that is handed what its handlers serve (the application state).',
         'template<class Context, class... Groups>',
         'void registerInto(Handlers &handlers, Context &context, void (*reg)(ModuleHandlers<Groups...> &, Context &))',
         '{',
         '    ModuleHandlers<Groups...> slots{static_cast<Groups &>(handlers)...};',
         '    reg(slots, context);',
         '    ((static_cast<Groups &>(handlers) = static_cast<Groups &>(slots)), ...);',
         '}',
         '// A register function that still takes the whole table.',
         'inline void registerInto(Handlers &handlers, void (*reg)(Handlers &)) { reg(handlers); }']
    h.append('')
    h.append('// Decodes the arguments of function `id`, runs its handler and writes the success reply.')
    h.append('// Throws what the handler throws; a function without a handler throws NotImplemented.')
    h.append('void invoke(const Handlers &handlers, int32_t id, Reader &args, Writer &reply);\n')
    h.append('} // namespace qe\n')
    c = [HEADER, '#include "engine_dispatch.h"', '#include "engine_codec.h"', '#include <algorithm>', '',
         'namespace qe {', '']
    c.append('const std::vector<FunctionInfo> &allFunctions()\n{\n    static const std::vector<FunctionInfo> table = {')
    kinds = {'async': 'CallKind::Async', 'sync': 'CallKind::Sync', 'stream': 'CallKind::Stream', 'syncstream': 'CallKind::SyncStream'}
    errs = {'text': 'ErrorKind::Text', 'engex': 'ErrorKind::EngineException', 'none': 'ErrorKind::None'}
    for fn in sorted(idl.functions, key=lambda f: f['id']):
        c.append('        {%d, "%s", "%s", %s, %s},' % (fn['id'], fn['name'], fn['module'], kinds[fn['kind']], errs[fn['err']]))
    c.append('    };\n    return table;\n}\n')
    c.append('const FunctionInfo *findFunction(int32_t id)\n{\n    const auto &t = allFunctions();')
    c.append('    auto it = std::lower_bound(t.begin(), t.end(), id, [](const FunctionInfo &f, int32_t v) { return f.id < v; });')
    c.append('    return (it != t.end() && it->id == id) ? &*it : nullptr;\n}\n')
    c.append('void invoke(const Handlers &handlers, int32_t id, Reader &args, Writer &reply)\n{\n    switch (id) {')
    for fn in idl.functions:
        c.append('    case %d: {' % fn['id'])
        c.append('        if (!handlers.%s)\n            throw NotImplemented("%s");' % (ident(fn['name']), fn['name']))
        names = []
        if fn['kind'] in ('stream', 'syncstream'):
            c.append('        StreamSink sink = StreamSink::fromText(Coder<std::string>::read(args));')
            names.append('sink')
        for i, a in enumerate(fn['args']):
            c.append('        auto a%d = Coder<%s>::read(args);' % (i, s.cpp(a['type'])))
            names.append('std::move(a%d)' % i)
        c.append('        args.expectEnd();')
        call = 'handlers.%s(%s)' % (ident(fn['name']), ', '.join(names))
        if fn['result'].name == 'unit':
            c.append('        %s;\n        reply.putU8(0);' % call)
        else:
            c.append('        auto result = %s;\n        reply.putU8(0);\n        Coder<%s>::write(reply, result);' % (call, s.cpp(fn['result'])))
        c.append('        return;\n    }')
    c.append('    }\n    throw NotImplemented("function " + std::to_string(id));\n}\n')
    c.append('} // namespace qe\n')
    # The hash changes with every edit of the description: only the export that reports it reads it.
    hash_h = [HEADER, '#pragma once', '#include <cstdint>', '', 'namespace qe {', '',
              'inline constexpr int32_t kContentHash = %d;' % content_hash, '', '} // namespace qe', '']
    return '\n'.join(h) + '\n', '\n'.join(c) + '\n', '\n'.join(hash_h)


# ---------------------------------------------------------------- main

def generate(idl, content_hash):
    q, s = Mapper(idl, 'qt'), Mapper(idl, 'std')
    files = {}

    def put(side, generated):
        for k, v in generated.items():
            files['%s/%s' % (side, k)] = v
    put('client', gen_client_types(idl, q))
    put('client', gen_codec(idl, q, 'qt'))
    api_h, api_c, hash_h = gen_client_api(idl, q, content_hash)
    put('client', {'engine_generated.h': api_h, 'engine_generated.cpp': api_c, 'engine_content_hash.h': hash_h})
    put('client', {'engine_samples.h': gen_client_samples(idl, q)})
    put('client', gen_client_wrappers(idl, q))
    put('engine', gen_engine_types(idl, s))
    put('engine', gen_codec(idl, s, 'std'))
    disp_h, disp_c, hash_h = gen_engine_dispatch(idl, s, content_hash)
    put('engine', {'engine_dispatch.h': disp_h, 'engine_dispatch.cpp': disp_c, 'qe_content_hash.h': hash_h})
    put('engine', gen_engine_handler_groups(idl, s))
    files['interface_hash.txt'] = '%d\n' % content_hash
    return files


def outputs(idl):
    return list(generate(idl, 0))


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('idl')
    ap.add_argument('--out')
    ap.add_argument('--list', action='store_true')
    ap.add_argument('--hash-salt', type=int, default=0,
                    help='perturbs the content hash (only for the mismatch test engine)')
    opts = ap.parse_args()
    with open(opts.idl, encoding='utf-8') as f:
        try:
            idl = Idl(f.read())
        except SyntaxError as e:
            sys.exit('%s: %s' % (opts.idl, e))
    if opts.list:
        print(';'.join(outputs(idl)))
        return
    ch = idl.content_hash()
    if opts.hash_salt:
        ch = ((ch + opts.hash_salt + (1 << 31)) % (1 << 32)) - (1 << 31)
    for name, text in generate(idl, ch).items():
        write_if_changed(os.path.join(opts.out, name), text)


if __name__ == '__main__':
    main()
