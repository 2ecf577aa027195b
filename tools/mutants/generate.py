#!/usr/bin/env python3
"""The mutants of a C++ source: the faults a reviewer would try, each one edit of the text.

A light tokeniser is enough: comments, strings and preprocessor lines are skipped, template brackets
are told from comparisons by their matching bracket, and the assembly inside asm statements is
mutated line by line. `generate.py FILE [LINE...]` prints the mutants of FILE (of those lines).
"""

import re
import sys
from dataclasses import dataclass

PUNCTUATORS = sorted(
    """<<= >>= <=> ->* ... :: -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= .* ##
    { } [ ] ( ) ; : ? , . + - * / % ^ & | ~ ! = < > #""".split(),
    key=len, reverse=True)

KEYWORDS = set("""alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
    const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default
    delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
    int long mutable namespace new noexcept not nullptr operator or private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
    template this thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while __asm__ __asm __volatile__""".split())
CASTS = {"static_cast", "reinterpret_cast", "const_cast", "dynamic_cast"}
# Words that start a statement which is not a call to remove.
NOT_CALL_STATEMENT = KEYWORDS - {"this", "true", "false", "nullptr"}
# Parenthesised parts whose contents are types or compile-time checks, not run-time code.
SKIPPED_CALLS = {"static_assert", "sizeof", "alignof", "alignas", "decltype", "noexcept", "typeid"}
STRING_PREFIXES = {"u8", "u", "U", "L"}
INTEGER = re.compile(r"^(0[xX][0-9a-fA-F']+|0[bB][01']+|[0-9][0-9']*)([uUlLzZ]*)$")


@dataclass
class Token:
    kind: str  # id, num, str, chr, punct
    text: str
    start: int
    end: int
    line: int
    raw: bool = False  # a raw string
    body_start: int = 0  # a string's contents
    body_end: int = 0


@dataclass
class Mutant:
    file: str
    line: int
    start: int
    end: int
    replacement: str
    kind: str  # the operator, for the report and the hint
    edit: str  # what a reader sees: `'<' -> '<='`, `removed "Foo();"`
    line_text: str = ""

    def apply(self, text):
        return text[:self.start] + self.replacement + text[self.end:]


def _skip_string(text, i):
    """Index after the ordinary string or character literal whose quote is at i."""
    quote = text[i]
    i += 1
    while i < len(text) and text[i] != quote and text[i] != "\n":
        i += 2 if text[i] == "\\" else 1
    return i + 1


def tokenize(text):
    tokens = []
    i = 0
    n = len(text)
    line = 1
    at_line_start = True

    def line_at(position):
        return text.count("\n", 0, position) + 1

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and text.startswith("\n", i + 1):
            i += 2
            line += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            continue
        if c == "#" and at_line_start:
            # A preprocessor line, with its continuations (and comments that span lines).
            while i < n:
                if text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    i = n if end < 0 else end + 2
                elif text[i] in "\"'":
                    i = _skip_string(text, i)
                elif text[i] == "\\" and text.startswith("\n", i + 1):
                    i += 2
                elif text.startswith("\\\r\n", i):
                    i += 3
                elif text[i] == "\n":
                    break
                else:
                    i += 1
            line = line_at(i)
            continue
        at_line_start = False
        start = i
        if c.isalpha() or c == "_":
            while i < n and (text[i].isalnum() or text[i] == "_"):
                i += 1
            word = text[start:i]
            if i < n and text[i] == '"' and word.endswith("R") and word[:-1] in STRING_PREFIXES | {""}:
                open_paren = text.find("(", i)
                delimiter = text[i + 1:open_paren]
                close = text.find(")" + delimiter + '"', open_paren)
                end = n if close < 0 else close + len(delimiter) + 2
                tokens.append(Token("str", text[start:end], start, end, line, True, open_paren + 1,
                                    close if close >= 0 else n))
                line += text.count("\n", start, end)
                i = end
                continue
            if i < n and text[i] in "\"'" and word in STRING_PREFIXES:
                end = _skip_string(text, i)
                tokens.append(Token("str" if text[i] == '"' else "chr", text[start:end], start, end, line,
                                    False, i + 1, end - 1))
                i = end
                continue
            tokens.append(Token("id", word, start, i, line))
            continue
        if c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            i += 1
            while i < n:
                if text[i] in "+-" and text[i - 1] in "eEpP" and not text[start:i].lower().startswith("0x"):
                    i += 1
                elif text[i].isalnum() or text[i] in "_.":
                    i += 1
                elif text[i] == "'" and i + 1 < n and text[i + 1].isalnum():
                    i += 1
                else:
                    break
            tokens.append(Token("num", text[start:i], start, i, line))
            continue
        if c in "\"'":
            end = _skip_string(text, i)
            tokens.append(Token("str" if c == '"' else "chr", text[start:end], start, end, line, False,
                                i + 1, end - 1))
            i = end
            continue
        for p in PUNCTUATORS:
            if text.startswith(p, i):
                tokens.append(Token("punct", p, i, i + len(p), line))
                i += len(p)
                break
        else:
            i += 1
    return tokens


def _is(token, *texts):
    return token is not None and token.kind in ("punct", "id") and token.text in texts


def _operand_end(token):
    """Whether an expression can end with this token (so that a + or - after it is binary)."""
    if token is None:
        return False
    if token.kind == "id":
        return token.text not in KEYWORDS or token.text in ("this", "true", "false", "nullptr")
    return token.kind in ("num", "str", "chr") or token.text in (")", "]")


class _Analysis:
    def __init__(self, path, text):
        self.path = path
        self.text = text
        self.tokens = tokenize(text)
        self.count = len(self.tokens)
        self.skip = set()  # token indexes that are not run-time code
        self.template = set()  # token indexes of template brackets
        self.match = {}  # bracket index -> its partner
        self.asm_strings = []  # string tokens that hold assembly
        self.mutants = []
        self._match_brackets()
        self._mark_skipped()
        self._mark_templates()

    def tok(self, i):
        return self.tokens[i] if 0 <= i < self.count else None

    def _match_brackets(self):
        stack = []
        pairs = {")": "(", "]": "[", "}": "{"}
        for i, t in enumerate(self.tokens):
            if t.kind != "punct":
                continue
            if t.text in "([{":
                stack.append(i)
            elif t.text in pairs:
                while stack and self.tokens[stack[-1]].text != pairs[t.text]:
                    stack.pop()
                if stack:
                    j = stack.pop()
                    self.match[i] = j
                    self.match[j] = i

    def _mark_range(self, first, last):
        self.skip.update(range(first, last + 1))

    def _mark_skipped(self):
        for i, t in enumerate(self.tokens):
            nxt = self.tok(i + 1)
            if _is(t, "[") and _is(nxt, "[") and i in self.match:
                self._mark_range(i, self.match[i])  # an attribute
            elif t.kind == "id" and t.text in SKIPPED_CALLS and _is(nxt, "(") and i + 1 in self.match:
                self._mark_range(i, self.match[i + 1])
            elif t.kind == "id" and t.text in ("asm", "__asm__", "__asm"):
                j = i + 1
                while _is(self.tok(j), "volatile", "__volatile__", "inline", "goto"):
                    j += 1
                if not _is(self.tok(j), "(") or j not in self.match:
                    continue
                self._mark_range(i, self.match[j])
                for k in range(j + 1, self.match[j]):
                    if _is(self.tokens[k], ":"):
                        break
                    if self.tokens[k].kind == "str":
                        self.asm_strings.append(self.tokens[k])
            elif _is(t, "operator"):
                self.skip.add(i + 1)
            elif _is(t, "template") and _is(nxt, "<"):
                close = self._template_close(i + 1)
                if close is not None:
                    self._mark_range(i, close)
            elif _is(t, "using", "typedef", "enum", "namespace") or (
                    _is(t, "class", "struct", "union") and not _is(self.tok(i - 1), "enum")):
                pass

    def _template_close(self, i):
        """The index of the bracket that closes the template bracket at i, or None where `<` compares."""
        depth = 0
        j = i
        while j < self.count and j < i + 200:
            t = self.tokens[j]
            if t.kind == "punct":
                if t.text in "([{" and j in self.match:
                    if t.text == "{":
                        return None
                    j = self.match[j] + 1
                    continue
                if t.text in (")", "]", "}", ";", "&&", "||", "?", ">=", ">>=", "<=", "=="):
                    return None
                if t.text == "<" and (self.tok(j - 1).kind == "id" or j == i):
                    depth += 1
                elif t.text == ">":
                    depth -= 1
                elif t.text == ">>":
                    depth -= 2
                if depth <= 0:
                    return j
            j += 1
        return None

    def _mark_templates(self):
        for i, t in enumerate(self.tokens):
            if not _is(t, "<") or i in self.template:
                continue
            before = self.tok(i - 1)
            if before is None or before.kind != "id" or (before.text in KEYWORDS and before.text not in CASTS
                                                          and before.text != "template"):
                continue
            close = self._template_close(i)
            if close is None:
                continue
            after = self.tok(close + 1)
            if after is not None and after.kind in ("num", "str", "chr"):
                continue
            self.template.update((i, close))
            # The arguments are types and sizes of types, not run-time values.
            self._mark_range(i, close)

    # -- helpers for the statement-level operators

    def line_text(self, line):
        lines = self.text.split("\n")
        return lines[line - 1].strip() if 0 < line <= len(lines) else ""

    def add(self, start, end, replacement, kind, edit, line=None):
        if line is None:
            line = self.text.count("\n", 0, start) + 1
        self.mutants.append(Mutant(self.path, line, start, end, replacement, kind, edit))

    def slice(self, first, last):
        return self.text[self.tokens[first].start:self.tokens[last].end]

    def _short(self, text, limit=60):
        text = " ".join(text.split())
        return text if len(text) <= limit else text[:limit - 3] + "..."

    # -- the operators

    def expression_operators(self):
        relational_reversed = {"<": ">", ">": "<", "<=": ">=", ">=": "<=", "==": "!=", "!=": "=="}
        relational_boundary = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
        swaps = {"&&": "||", "||": "&&", "<<": ">>", ">>": "<<", "<<=": ">>=", ">>=": "<<=", "+=": "-=",
                 "-=": "+="}
        for i, t in enumerate(self.tokens):
            if i in self.skip or i in self.template:
                continue
            if t.kind == "punct":
                if t.text in relational_reversed:
                    self.add(t.start, t.end, relational_reversed[t.text], "relational",
                             f"'{t.text}' -> '{relational_reversed[t.text]}'")
                if t.text in relational_boundary:
                    self.add(t.start, t.end, relational_boundary[t.text], "boundary",
                             f"'{t.text}' -> '{relational_boundary[t.text]}'")
                if t.text in swaps:
                    kind = "logic" if t.text in ("&&", "||") else "shift" if "<" in t.text or ">" in t.text \
                        else "arithmetic"
                    self.add(t.start, t.end, swaps[t.text], kind, f"'{t.text}' -> '{swaps[t.text]}'")
                if t.text in ("+", "-") and _operand_end(self.tok(i - 1)):
                    other = "-" if t.text == "+" else "+"
                    self.add(t.start, t.end, other, "arithmetic", f"'{t.text}' -> '{other}'")
                if t.text == "|":
                    self._drop_flag(i)
                if t.text == "&" and _is(self.tok(i + 1), "~") and _operand_end(self.tok(i - 1)):
                    end = self._operand_bound(i + 1, +1)
                    self.add(t.start, self.tokens[end].end, "", "flag",
                             f"dropped '{self._short(self.text[t.start:self.tokens[end].end])}'")
            elif t.kind == "num":
                self._off_by_one(t)

    def _operand_bound(self, i, step):
        """The last token of the operand of `|` that starts at i and runs in direction step."""
        stops = {"|", "||", "&&", "?", ":", ",", ";", "=", "|=", "&=", "+=", "-=", "<<=", ">>=", "^=", "*=",
                 "/=", "%=", "return", "{", "}"}
        j = i
        last = i
        while 0 <= j < self.count:
            t = self.tokens[j]
            if t.kind == "punct" and t.text in ")]" and step > 0:
                break
            if t.kind == "punct" and t.text in "([" and step < 0:
                break
            if (t.kind == "punct" or t.kind == "id") and t.text in stops:
                break
            if t.kind == "punct" and t.text in "([" and step > 0 and j in self.match:
                j = self.match[j]
            elif t.kind == "punct" and t.text in ")]" and step < 0 and j in self.match:
                j = self.match[j]
            last = j
            j += step
        return last

    def _drop_flag(self, i):
        t = self.tokens[i]
        right = self._operand_bound(i + 1, +1)
        if right >= i + 1:
            self.add(t.start, self.tokens[right].end, "", "flag",
                     f"dropped '{self._short(self.text[t.start:self.tokens[right].end])}'")
        left = self._operand_bound(i - 1, -1)
        if left <= i - 1 and not _is(self.tok(left - 1), "|"):
            start = self.tokens[left].start
            end = self.tokens[i + 1].start if i + 1 < self.count else t.end
            self.add(start, end, "", "flag", f"dropped '{self._short(self.text[start:t.end])}'",
                     self.tokens[left].line)

    def _off_by_one(self, t):
        m = INTEGER.match(t.text)
        if not m:
            return
        digits, suffix = m.group(1).replace("'", ""), m.group(2)
        value = int(digits, 0) if not re.match(r"^0[0-7]+$", digits) else int(digits, 8)
        for changed in (value + 1, value - 1):
            if changed < 0:
                continue
            if digits[:2].lower() == "0x":
                body = format(changed, "X" if any(ch.isupper() for ch in digits[2:]) else "x")
                body = body.rjust(len(digits) - 2, "0")
                new = digits[:2] + body + suffix
            elif digits[:2].lower() == "0b":
                new = digits[:2] + format(changed, "b").rjust(len(digits) - 2, "0") + suffix
            else:
                new = str(changed) + suffix
            self.add(t.start, t.end, new, "constant", f"{t.text} -> {new}")

    def _statement_starts(self):
        """Indexes of tokens that begin a statement, in function bodies and elsewhere."""
        control_close = set()
        for i, t in enumerate(self.tokens):
            if _is(t, "if", "while", "for", "switch") and _is(self.tok(i + 1), "(") and i + 1 in self.match:
                control_close.add(self.match[i + 1])
            elif _is(t, "if") and _is(self.tok(i + 1), "constexpr") and i + 2 in self.match:
                control_close.add(self.match[i + 2])
        starts = []
        depth = 0
        for i, t in enumerate(self.tokens):
            prev = self.tok(i - 1)
            if depth == 0 and (prev is None or _is(prev, ";", "{", "}", "else", "do") or i - 1 in control_close
                               or (_is(prev, ":") and self._label_colon(i - 1))):
                starts.append(i)
            if t.kind == "punct" and t.text in "([":
                depth += 1
            elif t.kind == "punct" and t.text in ")]":
                depth = max(0, depth - 1)
            elif t.kind == "punct" and t.text in "{}":
                depth = 0 if t.text == "{" or depth == 0 else depth
        return starts

    def _label_colon(self, i):
        j = i - 1
        while j >= 0 and not _is(self.tokens[j], ";", "{", "}", "case", "default", "?", "public", "private",
                                 "protected"):
            j -= 1
        return j >= 0 and _is(self.tokens[j], "case", "default", "public", "private", "protected")

    def _statement_end(self, i):
        j = i
        while j < self.count:
            t = self.tokens[j]
            if t.kind == "punct" and t.text in "([" and j in self.match:
                j = self.match[j] + 1
                continue
            if _is(t, ";"):
                return j
            if _is(t, "{", "}"):
                return None
            j += 1
        return None

    def _is_declaration(self, first, last):
        for j in range(first, last):
            t, nxt = self.tokens[j], self.tokens[j + 1]
            if _is(t, "(", "=", "{", "[") or (t.kind == "punct" and t.text.endswith("=") and t.text != "=="):
                return False
            if (t.kind == "id" or j in self.template) and nxt.kind == "id" and nxt.text not in KEYWORDS:
                return True
            if (t.kind == "id" or j in self.template) and _is(nxt, "*", "&", "&&") and j + 2 <= last and \
                    self.tokens[j + 2].kind == "id" and j > first - 1 and first != j + 1:
                if j == first or self.tokens[j - 1].kind != "punct" or _is(self.tokens[j - 1], "::"):
                    return True
        return False

    def statement_operators(self):
        for i in self._statement_starts():
            if i in self.skip:
                continue
            t = self.tokens[i]
            if _is(t, "return"):
                self._return_values(i)
                continue
            if _is(t, "case", "default"):
                self._case_body(i)
                continue
            if _is(t, "if", "while"):
                self._negate(i + 1)
                continue
            if _is(t, "for") and i + 1 in self.match:
                self._negate_for(i + 1)
                continue
            if (t.kind == "id" and t.text in NOT_CALL_STATEMENT) or (t.kind != "id" and not _is(t, "::", "*", "(")):
                continue
            end = self._statement_end(i)
            if end is None or end == i or any(k in self.skip for k in range(i, end)):
                continue
            if self._is_declaration(i, end):
                continue
            calls = any(self.tokens[k].kind == "id" and self.tokens[k].text not in KEYWORDS
                        and _is(self.tokens[k + 1], "(") for k in range(i, end))
            assigns = any(_is(self.tokens[k], "|=", "&=") for k in range(i, end))
            if calls or assigns:
                text = self.slice(i, end)
                self.add(t.start, self.tokens[end].end, "{}", "flag" if assigns and not calls else "call",
                         f"removed '{self._short(text)}'")
        for i, t in enumerate(self.tokens):
            if _is(t, "while") and _is(self.tok(i - 1), "}") and i not in self.skip:
                close = self.match.get(i + 1)
                if close is not None and _is(self.tok(close + 1), ";"):
                    self._negate(i + 1)  # do ... while

    def _negate(self, open_index):
        close = self.match.get(open_index)
        if close is None or close == open_index + 1 or not _is(self.tok(open_index), "("):
            return
        inner = self.text[self.tokens[open_index + 1].start:self.tokens[close - 1].end]
        if any(_is(self.tokens[k], ";") for k in range(open_index + 1, close)):
            return  # an if with an initialiser
        self.add(self.tokens[open_index + 1].start, self.tokens[close - 1].end, f"!({inner})", "negation",
                 f"condition negated: '{self._short(inner)}'")

    def _negate_for(self, open_index):
        close = self.match[open_index]
        semicolons = [k for k in range(open_index + 1, close) if _is(self.tokens[k], ";")]
        if len(semicolons) != 2 or semicolons[1] == semicolons[0] + 1:
            return
        first, last = semicolons[0] + 1, semicolons[1] - 1
        inner = self.slice(first, last)
        self.add(self.tokens[first].start, self.tokens[last].end, f"!({inner})", "negation",
                 f"condition negated: '{self._short(inner)}'")

    def _function_of(self, i):
        """The brace index of the innermost function body around token i, or None."""
        best = None
        for open_index, close in self.match.items():
            if not _is(self.tokens[open_index], "{") or not open_index < i < close:
                continue
            if best is not None and open_index < best:
                continue
            before = self.tok(open_index - 1)
            j = open_index - 1
            while _is(self.tok(j), "const", "noexcept", "override", "final", "mutable"):
                j -= 1
            before = self.tok(j)
            if _is(before, ")") and j in self.match:
                head = self.tok(self.match[j] - 1)
                if _is(head, "if", "for", "while", "switch", "catch"):
                    continue
                best = open_index
            elif _is(before, "]"):
                best = open_index
        return best

    def _return_values(self, i):
        end = self._statement_end(i)
        if end is None or end == i + 1:
            return
        expression = self.slice(i + 1, end - 1)
        first, last = self.tokens[i + 1], self.tokens[end - 1]
        if expression in ("true", "false"):
            other = "false" if expression == "true" else "true"
            self.add(first.start, last.end, other, "return", f"return {expression} -> return {other}")
            return
        if end == i + 2 and first.kind == "num":
            self._off_by_one_return(first)
        function = self._function_of(i)
        if function is None:
            return
        nearest = None
        for k, t in enumerate(self.tokens[function:self.match[function]], function):
            if k == i or not _is(t, "return") or self._function_of(k) != function:
                continue
            k_end = self._statement_end(k)
            if k_end is None or k_end == k + 1:
                continue
            other = self.slice(k + 1, k_end - 1)
            if " ".join(other.split()) == " ".join(expression.split()):
                continue
            distance = abs(t.line - self.tokens[i].line)
            if nearest is None or distance < nearest[0]:
                nearest = (distance, other)
        if nearest is not None:
            self.add(first.start, last.end, nearest[1], "return",
                     f"return '{self._short(expression, 30)}' -> '{self._short(nearest[1], 30)}'")

    def _off_by_one_return(self, t):
        before = len(self.mutants)
        self._off_by_one(t)
        for m in self.mutants[before:]:
            m.kind = "return"

    def _case_body(self, i):
        j = i + 1
        while j < self.count and not (_is(self.tokens[j], ":") and not _is(self.tokens[j], "::")):
            if _is(self.tokens[j], ";", "{", "}"):
                return  # `= default;` and the like
            j += 1
        colon = j
        depth = 0
        k = colon + 1
        while k < self.count:
            t = self.tokens[k]
            if _is(t, "{"):
                depth += 1
            elif _is(t, "}"):
                if depth == 0:
                    break
                depth -= 1
            elif depth == 0 and _is(t, "case", "default") and _is(self.tok(k - 1), ";", "{", "}", ":"):
                break
            k += 1
        if k == colon + 1:
            return  # falls through to the next label
        body = self.text[self.tokens[colon + 1].start:self.tokens[k - 1].end]
        if " ".join(body.split()) in ("break;", "{ break; }"):
            return
        self.add(self.tokens[colon + 1].start, self.tokens[k - 1].end, "break;", "case",
                 "case body removed", self.tokens[i].line)

    def assembly_operators(self):
        for t in self.asm_strings:
            if t.raw:
                self._raw_assembly(t)
            else:
                self._string_assembly(t)

    def _raw_assembly(self, t):
        body = self.text[t.body_start:t.body_end]
        lines = []
        offset = t.body_start
        for index, piece in enumerate(body.split("\n")):
            lines.append((offset, piece, 0 < index < body.count("\n")))
            offset += len(piece) + 1
        self._assembly_lines([(start, piece) for start, piece, whole in lines if whole])

    def _string_assembly(self, t):
        pieces = []
        start = t.body_start
        body = self.text[t.body_start:t.body_end]
        for m in re.finditer(r"\\n(\\t)?", body + "\\n"):
            end = t.body_start + m.start()
            pieces.append((start, self.text[start:end]))
            start = t.body_start + m.end()
        self._assembly_lines(pieces, in_string=True)

    def _assembly_lines(self, pieces, in_string=False):
        def instruction(piece):
            s = piece.strip()
            return bool(s) and not s.startswith((".", "#", "//")) and not re.match(r"^[\w.$]+:$", s)

        for number, (start, piece) in enumerate(pieces):
            s = piece.strip()
            lead = start + len(piece) - len(piece.lstrip())
            if instruction(piece):
                self.add(lead, lead + len(s), "", "assembly", f"removed '{self._short(s)}'")
                if number + 1 < len(pieces) and instruction(pieces[number + 1][1]):
                    next_start, next_piece = pieces[number + 1]
                    ns = next_piece.strip()
                    next_lead = next_start + len(next_piece) - len(next_piece.lstrip())
                    between = self.text[lead + len(s):next_lead]
                    self.add(lead, next_lead + len(ns), ns + between + s, "assembly",
                             f"swapped with the next line '{self._short(ns)}'")
                for m in re.finditer(r"\$(0[xX][0-9a-fA-F]+|\d+)\b", s):
                    self._assembly_number(lead + m.start(1), m.group(1))
            elif s.startswith(".set") and "," in s:
                value = s.index(",") + 1
                for m in re.finditer(r"\b(0[xX][0-9a-fA-F]+|\d+)\b", s[value:]):
                    self._assembly_number(lead + value + m.start(1), m.group(1))

    def _assembly_number(self, start, digits):
        value = int(digits, 0)
        for changed in (value + 1, value - 1):
            if changed < 0:
                continue
            new = (digits[:2] + format(changed, "X" if any(c.isupper() for c in digits[2:]) else "x")) \
                if digits[:2].lower() == "0x" else str(changed)
            self.add(start, start + len(digits), new, "assembly", f"{digits} -> {new}")


def generate(path, text, lines=None):
    """The mutants of the source text (on the given line numbers where any are given)."""
    analysis = _Analysis(path, text)
    analysis.expression_operators()
    analysis.statement_operators()
    analysis.assembly_operators()
    seen = set()
    result = []
    for m in sorted(analysis.mutants, key=lambda m: (m.line, m.start, m.end)):
        if lines is not None and m.line not in lines:
            continue
        key = (m.start, m.end, m.replacement)
        if key in seen or text[m.start:m.end] == m.replacement:
            continue
        seen.add(key)
        m.line_text = analysis.line_text(m.line)
        result.append(m)
    # The same edit twice on one line is told apart by its place among them.
    count = {}
    for m in result:
        count[(m.line, m.edit)] = count.get((m.line, m.edit), 0) + 1
    place = {}
    for m in result:
        if count[(m.line, m.edit)] > 1:
            place[(m.line, m.edit)] = place.get((m.line, m.edit), 0) + 1
            m.edit = f"{m.edit} (#{place[(m.line, m.edit)]})"
    return result


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8", errors="surrogateescape") as source:
        text = source.read()
    lines = {int(a) for a in argv[2:]} or None
    for m in generate(argv[1], text, lines):
        print(f"{m.file}:{m.line}: [{m.kind}] {m.edit}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
