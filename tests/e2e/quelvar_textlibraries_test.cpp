// A scheduled script that works with files, texts, lists, regular
// expressions, dates, variants and INI files, run by "quelvar SCRIPT".
#include "e2e_test_support.h"
#include "../script/runtime/runlog_lines.h"
#include "test_support.h"

#include "core/text/stringcollection.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The text is a raw string, so backslashes as in '\d+' reach the script unchanged, and it must not
// contain a closing bracket directly followed by a double quote, which would end the literal. The
// logged lines are compared by position with the list in the first test, so a LogAdd added,
// dropped or moved here needs the same change there. Paths such as out/sub are relative and
// resolve in the work folder of the run. The calls share variables, so a statement moved past
// another can find L, M, v or d in a different state.
const char *const JobScript = R"(var L, M: TStringList; B: TStringBuilder; R: TRegExpr; I: TIniFile;
    s: string; p, h: integer; d: TDateTime; v: variant;
L := TStringList.Create; L.Sorted := True; L += 'b'; L += 'a'; L.Add('b'); LogAdd(L.CommaText);
B := TStringBuilder.Create; B.Append('x'); B.AppendArray(['y', 'z']); LogAdd(B.Text); B.Free;
LogAdd(SubStr('abcdef', -1) || Instr('abcabc', 'b', 0) || Lpad('7', 3, '0') || Ctrim('xxaxx', 'x'));
s := 'x := foo(1);'; LogAdd(Replace_PLSQL_word(s, 'FOO', 'bar')); LogAdd(s);
p := 0; LogAdd(GetNextWord('ab cd', '', p) || '/' || p);
LogAdd(WildcardSearch('Order 42', '#?', 1));
R := TRegExpr.Create('\d+'); if R.Exec('a1b22') then repeat LogAdd(R.Match) until not R.ExecNext; R.Free;
LogAdd(IntToHex(255) || To_Char(12) || To_Char(True) || To_Number('5'));
M := StringToList('one'#13#10'two'); LogAdd(M.Count); M.Free;
d := IncMonth(StrToDateTime('2021-01-31')); LogAdd(FormatDateTime('yyyy-MM-dd', d));
v := VarArrayOf([1, 'a']); LogAdd(VarArrayHighBound(v, 1)); VarCast(v, '12', 3); LogAdd(v + 1);
CreateDirectory('out/sub'); h := FileCreate('out/sub/f.txt'); FileWrite(h, 'AB'); FileClose(h);
LogAdd(GetFileSize('out/sub/f.txt')); M := GetFileList('out', '*.txt', True); LogAdd(M.Count); M.Free;
I := TIniFile.Create('out/job.ini'); I.WriteInteger('Run', 'Count', 3); LogAdd(I.ReadInteger('Run', 'count', 0)); I.Free;
RemoveDirectory('out', True); LogAdd(DirectoryExists('out'));
try CreateCOMObject('{00020906-0000-0000-C000-000000000046}'); except LogAdd(GetError(ErrPlain)); end;
var y, mo, dd: integer;
LogAdd(FloatToStr(EncodeDate(2021, 3, 4)) || '/' || DayOfWeek(EncodeDate(2021, 3, 4)) || '/' || FormatDateTime('hh:mm', EncodeTime(10, 20, 0, 0)));
DecodeDate(EncodeDate(2024, 2, 29), y, mo, dd); LogAdd(Format('%d-%d-%d', [y, mo, dd]));
if IsLeapYear(2024) and not IsLeapYear(1900) then LogAdd('leap');
LogAdd(StringOfChar('-', 3) || TrimLeft('  a') || TrimRight('b  ') || '|');
v := 5; VarClear(v); if VarIsEmpty(v) and VarIsNull(Null) then LogAdd('cleared');
LogAdd(VarToStr(VarAsType('12', varInteger) + 1) || '/' || varString);
)";

// Every element of the file, conversion, text, list, regular expression,
// date, variant and INI libraries, each line logging what its calls gave.
// Values that depend on the day or the machine are logged as comparisons.
const char *const EveryElementScript = R"SCRIPT(var L, M, N: TStringList; B: TStringBuilder; R: TRegExpr; I: TIniFile;
    s, t: string; p, h, k: integer; d, e: TDateTime; v, w: variant; ok: boolean;
    y, mo, dd, hh, mi, ss, ms: integer;
{ String Handling }
LogAdd('SubStr ' || SubStr('abcdef', 2, 3) || ' ' || SubStr('abcdef', -2));
LogAdd('Upper ' || Upper('aBc') || ' ' || Lower('aBc') || ' ' || UpperCase('x') || LowerCase('Y'));
LogAdd('Instr ' || Instr('abcabc', 'c') || ' ' || Instr('abcabc', 'c', 2) || ' ' || Instr('abc', 'z'));
LogAdd('Pad [' || Lpad('7', 3) || '][' || Rpad('7', 3, '*') || '][' || Lpad('12345', 3) || ']');
LogAdd('ATrim [' || ACTrim(#9' a '#13) || '][' || ALTrim(#9' a ') || '][' || ARTrim(' a '#10) || ']');
LogAdd('Trim [' || Ltrim('  a  ') || '][' || Ctrim('xxaxx', 'x') || '][' || Rtrim('a--', '-') || ']');
LogAdd('Trim2 [' || Trim('  a  ') || '][' || TrimLeft('  a') || '][' || TrimRight('b  ') || '][' || StringOfChar('-', 3) || ']');
LogAdd('Edit ' || RemoveString('abcdef', 2, 4) || ' ' || InsertString('abef', 'cd', 3) || ' ' || CountOfString('a,b,,c', ',') || ' ' || DeleteChar('a-b-c', '-'));
LogAdd('Replace ' || Replace('aXa', 'x', 'b') || ' ' || Replace('aXa', 'x', 'b', True) || ' ' || Replace('aXa', 'X', 'b'));
LogAdd('Sides ' || LeftString('abcdef', 2) || ' ' || RightString('abcdef', 2));
LogAdd('Like ' || To_Char(Like('Order', 'O*r')) || ' ' || To_Char(Like('Order', 'x%')) || ' ' || To_Char(IsInside(2, [1, 2, 3])) || ' ' || To_Char(IsInside('z', ['a'])));
LogAdd('Nvl [' || Nvl('', 'b') || '][' || Nvl('a', 'b') || '] ' || InitCap('hello wORLD') || ' ' || CountWords('one two  three'));
SaveString('line1', 'a.txt'); SaveAppendString(#13#10'line2', 'a.txt'); s := LoadString('a.txt');
LogAdd('Files ' || CountOfString(s, 'line') || ' ' || Get_LineAtPos(s, 8) || ' ' || Get_LineNumberAtPos(s, 8));
s := 'x := foo(1); y := foo(2);';
LogAdd('PLSQL ' || Find_PLSQL_Word(s, 'FOO', 1) || ' ' || Find_PLSQL_Word(s, 'FOO', 7));
k := PLSQL_Replace(s, 'foo', 'bar'); LogAdd('PLSQL_Replace ' || k || ' ' || s);
k := Replace_PLSQL_word(s, 'BAR', 'baz'); LogAdd('Replace_PLSQL_word ' || k || ' ' || s);
LogAdd('Words ' || GetFirstWord('  ab cd') || ' [' || ExtractPreString('a;b;c', ';', 2) || '][' || ExtractPreString('ab;c', ';', 1) || ']');
p := 1; t := GetNextWord('ab cd ef', '', p); LogAdd('GetNextWord ' || t || ' ' || p);
p := 4; t := GetCurrentWord('ab cd ef', '', p); LogAdd('GetCurrentWord ' || t || ' ' || p);
p := 7; t := GetPreviousWord('ab cd ef', '', p); LogAdd('GetPreviousWord ' || t || ' ' || p);
try LogAdd(PLSQL_to_HTML('x := 1;')); except LogAdd('PLSQL_to_HTML ' || GetError(ErrPlain)); end;
LogAdd('Indent [' || IndentBlock('a') || '][' || UnIndentBlock('    a') || '][' || NormalizeTabs(#9'a', 4) || ']');
LogAdd('Quote ' || GetQuoted('it''s') || ' ' || GetUnQuoted('''it''''s'''));
LogAdd('CRLF ' || Length(Denormalize_CFLF('a'#13#10'b')) || ' ' || Length(Normalize_CFLF('a'#10'b')));
LogAdd('Blendout [' || Blendout_PLSQL_Comments('a -- c') || '][' || Blendout_PLSQL_Strings('x := ''y'';') || ']');
LogAdd('CommentOut ' || Replace(CommentOutPLSQL('a;'#13#10'b;', 1), #13#10, '|'));
LogAdd('Wildcard ' || WildcardSearch('Order 42', '#?', 1) || ' ' || WildcardSearch('abc', 'x', 1));
s := 'begin p(1, b => 2); end;';
LogAdd('Params ' || Get_PLSQL_ParamCallType(s, 7) || ' ' || Get_PLSQL_ParamCount(s, 7) || ' ' || Get_PLSQL_Param(s, 7, 1, '') || ' ' || Get_PLSQL_Param(s, 7, 0, 'b'));
LogAdd('SetParam ' || Set_PLSQL_Param(s, 7, 1, '', '9'));
s := 'p(a => 1, b => 2);'; LogAdd('Named ' || Get_PLSQL_ParamCallType(s, 1) || ' ' || Get_PLSQL_Param(s, 1, 1, 'B') || ' ' || Set_PLSQL_Param(s, 1, 0, 'a', '7'));
LogAdd('Consts ' || Length(C_CR) || ' ' || C_SPACES_IN_TAB || ' ' || Length(C_PLSQL_DELIMITERS) || ' ' || C_PLSQL_CALL_UNKNOWN || C_PLSQL_CALL_BYPOSITION || C_PLSQL_CALL_BYNAME || C_PLSQL_CALL_DECLARATION);
try PrintString('printed'); except LogAdd('PrintString ' || GetError(ErrPlain)); end;
{ Conversion }
LogAdd('Num ' || FloatToStr(2.5) || ' ' || FloatToStr(StrToFloat('1.25') * 2) || ' ' || HexToInt('1F') || ' ' || (StrToInt('41') + 1) || ' ' || IntToStr(7));
LogAdd('Format ' || Format('%s-%d-%.2f', ['a', 3, 1.5]) || ' ' || FormatFloat('0.00', 3.14159) || ' ' || IntToHex(255));
d := StrToDate('2021-03-04'); e := StrToTime('10:20:30');
LogAdd('Dates ' || DateToStr(d) || ' ' || TimeToStr(e) || ' ' || DateTimeToStr(d + e) || ' ' || FormatDateTime('yyyy-MM-dd hh:mm', StrToDateTime('2021-03-04 10:20')));
LogAdd('Ordinals ' || Pred(5) || ' ' || Succ(5) || ' ' || High([1, 2, 3]) || ' ' || Low([1, 2, 3]) || ' ' || Ord('A') || ' ' || Chr(66));
LogAdd('To_Char ' || To_Char(12) || ' ' || To_Char(False) || ' ' || To_Char(0.5) || ' ' || FormatDateTime('yyyy-MM-dd', To_Date('2020-02-29')) || ' ' || (To_Number('5') + 1));
LogAdd('Chars ' || Ascii('a') || ' ' || To_Char(IsNumber('12')) || ' ' || To_Char(IsNumber('1x')));
M := StringToList('one'#13#10'two'); LogAdd('StringToList ' || M.Count || ' ' || M[1]); M.Free;
{ Date/Time }
d := EncodeDate(2021, 1, 31) + EncodeTime(10, 20, 30, 400);
LogAdd('Encode ' || FormatDateTime('yyyy-MM-dd hh:mm:ss.zzz', d) || ' ' || DayOfWeek(d) || ' ' || To_Char(IsLeapYear(2024)) || ' ' || To_Char(IsLeapYear(1900)));
DecodeDate(d, y, mo, dd); DecodeTime(d, hh, mi, ss, ms); LogAdd('Decode ' || y || ' ' || mo || ' ' || dd || ' ' || hh || ' ' || mi || ' ' || ss || ' ' || ms);
LogAdd('Now ' || To_Char(Now > d) || ' ' || To_Char(Sysdate > d) || ' ' || To_Char(CurrentDate <= Now) || ' ' || To_Char(CurrentTime < 1) || ' ' || To_Char(CurrentYear >= 2021));
LogAdd('IncMonth ' || FormatDateTime('yyyy-MM-dd', IncMonth(d)) || ' ' || FormatDateTime('yyyy-MM-dd', IncMonth(d, -2)) || ' ' || FormatDateTime('yyyy-MM-dd', IncWeek(d)) || ' ' || FormatDateTime('yyyy-MM-dd', IncDay(d, 2)) || ' ' || FormatDateTime('yyyy-MM-dd', IncYear(d)));
LogAdd('IncTime ' || FormatDateTime('hh:mm:ss.zzz', IncHour(d)) || ' ' || FormatDateTime('hh:mm:ss.zzz', IncMinute(d, 2)) || ' ' || FormatDateTime('hh:mm:ss.zzz', IncSecond(d, 3)) || ' ' || FormatDateTime('hh:mm:ss.zzz', IncMilliSecond(d, 600)));
e := d; ReplaceTime(e, EncodeTime(1, 2, 3, 0)); LogAdd('ReplaceTime ' || FormatDateTime('yyyy-MM-dd hh:mm:ss', e));
ReplaceDate(e, EncodeDate(2000, 6, 1)); LogAdd('ReplaceDate ' || FormatDateTime('yyyy-MM-dd hh:mm:ss', e));
{ Variants }
v := 5; LogAdd('VarType ' || VarType(v) || ' ' || VarToStr(v) || ' ' || To_Char(VarIsEmpty(v)) || ' ' || To_Char(VarIsNull(Null)) || ' ' || To_Char(VarIsEmpty(Unassigned)));
VarClear(v); LogAdd('VarClear ' || To_Char(VarIsEmpty(v)) || ' ' || (VarAsType('12', varInteger) + 1));
v := VarArrayOf([1, 'a', 2.5]);
LogAdd('Arrays ' || VarArrayDimCount(v) || ' ' || VarArrayLowBound(v, 1) || ' ' || VarArrayHighBound(v, 1) || ' ' || To_Char(VarIsArray(v)) || ' ' || To_Char(VarIsArray(5)) || ' ' || VarToStr(VarArrayValue(v, 1)));
VarArrayRedim(v, 4); VarArrayValue(v, 4, 'z'); LogAdd('Redim ' || VarArrayHighBound(v, 1) || ' ' || VarToStr(VarArrayValue(v, 4)) || ' ' || VarToStr(VarArrayValue(VarArrayRef(v), 1)));
w := VarArrayCreate([0, 2], varInteger); LogAdd('Create ' || VarArrayHighBound(w, 1) || ' ' || To_Char(VarArrayLock(w) <> 0)); VarArrayUnlock(w);
VarCast(w, '12', varInteger); LogAdd('VarCast ' || (w + 1) || ' ' || VarType(w));
try VarCast(w, 'x', varInteger); except LogAdd('VarCast failed, kept ' || VarToStr(w)); end;
VarCopy(w, 'copied'); LogAdd('VarCopy ' || VarToStr(w));
d := EncodeDate(2021, 3, 4); v := VarFromDateTime(d); LogAdd('VarDate ' || VarType(v) || ' ' || FormatDateTime('yyyy-MM-dd', VarToDateTime(v)));
LogAdd('VarConsts ' || varEmpty || ' ' || varNull || ' ' || varSmallint || ' ' || varInteger || ' ' || varSingle || ' ' || varDouble || ' ' || varCurrency || ' ' || varDate || ' ' || varOleStr || ' ' || varDispatch || ' ' || varError || ' ' || varBoolean);
LogAdd('VarConsts2 ' || varVariant || ' ' || varUnknown || ' ' || varShortInt || ' ' || varByte || ' ' || varWord || ' ' || varLongWord || ' ' || varInt64 || ' ' || varStrArg || ' ' || varString || ' ' || varAny);
{ OLE/COM/COM+ }
try CreateCOMObject('{00020906-0000-0000-C000-000000000046}'); except LogAdd('COM ' || GetError(ErrPlain)); end;
try CreateRemoteCOMObject('host', 'no guid'); except LogAdd('RemoteCOM ' || GetError(ErrPlain)); end;
{ File Handling }
CreateDirectory('out/sub'); h := FileCreate('out/sub/f.txt'); FileWrite(h, 'ABCDEF'); FileClose(h);
h := FileOpen('out/sub/f.txt', fmOpenReadWrite); LogAdd('FileSeek ' || FileSeek(h, 2, 0) || ' ' || FileRead(h, 3) || ' ' || FileSeek(h, 0, 2)); FileClose(h);
LogAdd('FileRead closed [' || FileRead(h, 3) || '] ' || FileSeek(h, 0, 0));
LogAdd('Names ' || ChangeFileExt('a/b.txt', '.sql') || ' ' || ExtractFileDir('a/b/c.txt') || ' ' || ExtractFileDrive('/a/b') || '|' || ExtractFileExt('a/b.tar.gz') || ' ' || ExtractFileName('a/b.txt') || ' ' || ExtractFilePath('a/b.txt'));
LogAdd('Paths ' || ExtractRelativePath('/x/y/', '/x/z/f.txt') || ' ' || TruncPath('/aaaa/bbbb/cccc/file.txt', 16) || ' ' || PathReplace('/src/a/f.txt', '/src', '/dst') || ' ' || GetDrives);
LogAdd('Expand ' || To_Char(ExpandFileName('out/x') = GetCurrentPath || '/out/x'));
CopyFile('out/sub/f.txt', 'out/g.txt'); MoveFile('out/g.txt', 'out/h.txt');
LogAdd('Exists ' || To_Char(FileExists('out/h.txt')) || ' ' || To_Char(FileExists('out/g.txt')) || ' ' || To_Char(DirectoryExists('out/sub')) || ' ' || GetFileSize('out/h.txt'));
try MoveFile('out/sub/f.txt', 'out/h.txt'); except LogAdd('MoveFile onto a file: ' || GetError(ErrPlain)); end;
M := GetFileList('out', '*.txt', True); M.Sort; LogAdd('GetFileList ' || M.Count || ' ' || ExtractFileName(M[0]) || ' ' || ExtractFileName(M[1])); M.Free;
M := GetDirList('out', '*', False); LogAdd('GetDirList ' || M.Count || ' ' || ExtractFileName(M[0])); M.Free;
LogAdd('Attributes ' || GetFileAttribute('out/h.txt') || ' ' || GetFileAttribute('out/sub') || ' ' || faAnyFile);
SetFileAttribute('out/h.txt', faReadOnly); LogAdd('ReadOnly ' || GetFileAttribute('out/h.txt') || ' ' || To_Char(DeleteFile('out/h.txt')));
SetFileAttribute('out/h.txt', faNormal); LogAdd('Normal ' || GetFileAttribute('out/h.txt') || ' ' || To_Char(DeleteFile('out/h.txt')) || ' ' || To_Char(DeleteFile('out/h.txt')));
SetFileDate('out/sub/f.txt', EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 9, 0)); LogAdd('FileDate ' || FormatDateTime('yyyy-MM-dd hh:mm:ss', GetFileDate('out/sub/f.txt')));
t := GetCurrentPath; SetCurrentPath('out'); LogAdd('CurrentPath ' || ExtractFileName(GetCurrentPath) || ' ' || To_Char(FileExists('sub/f.txt'))); SetCurrentPath(t);
LogAdd('Disk ' || To_Char(GetFreeDiskSpace('@') > 0) || ' ' || To_Char(GetDiskSize('C:') >= GetFreeDiskSpace('c')) || ' ' || GetDiskSize(''));
LogAdd('QuickSearch ' || To_Char(FileQuickSearch('out/sub/f.txt', 'CDE')) || ' ' || To_Char(FileQuickSearch('out/sub/f.txt', 'xyz')));
try HTMLPrintPreview('out/x.htm'); except LogAdd('HTMLPrintPreview ' || GetError(ErrPlain)); end;
try HTMLPrint('out/x.htm'); except LogAdd('HTMLPrint ' || GetError(ErrPlain)); end;
LogAdd('FileConsts ' || faReadOnly || ' ' || faHidden || ' ' || faSysFile || ' ' || faDirectory || ' ' || faArchive || ' ' || faSymLink || ' ' || faNormal || ' ' || faTemporary || ' ' || faCompressed || ' ' || faEncrypted || ' ' || faVirtual);
LogAdd('ModeConsts ' || fmOpenRead || ' ' || fmOpenWrite || ' ' || fmShareCompat || ' ' || fmShareExclusive || ' ' || fmShareDenyWrite || ' ' || fmShareDenyRead || ' ' || fmShareDenyNone || ' ' || fmClosed || ' ' || fmInput || ' ' || fmOutput || ' ' || fmInOut);
{ StringList }
L := TStringList.Create; L.Add('b'); L.AddObject('a', 7); L.Insert(0, 'c'); L.InsertObject(1, 'd', 9);
LogAdd('List ' || L.CommaText || ' ' || L.IndexOf('a') || ' ' || L.IndexOfObject(9) || ' ' || L.Objects[3] || ' ' || To_Char(L.Contains('d')));
L.Exchange(0, 1); L.Move(0, 3); L.Delete(0); L.Remove('b'); LogAdd('Edited ' || L.CommaText || ' ' || L.Count);
L += 'x'; L -= 'a'; LogAdd('Operators ' || L.CommaText || ' ' || To_Char('x' in L) || ' ' || To_Char('a' in L));
L.Text := 'k=1'#13#10'j=2'; L.Values['i'] := '3'; LogAdd('Names ' || L.Names[1] || ' ' || L.Values['k'] || ' ' || L.IndexOfName('i') || ' ' || L.Strings[2]);
L.Strings[0] := 'z=0'; L.Objects[0] := 5; L.CaseSensitive := True; LogAdd('Props ' || L[0] || ' ' || L.Objects[0] || ' ' || To_Char(L.CaseSensitive) || ' ' || To_Char(L.Sorted));
M := TStringList.Create; M.Sorted := True; M.Duplicates := dupIgnore; M.CommaText := 'q,p,q'; LogAdd('Sorted ' || M.CommaText || ' ' || To_Char(M.Duplicates = dupIgnore));
ok := M.Find('pp', k); LogAdd('Find ' || To_Char(ok) || ' ' || k);
try M.Insert(0, 'a'); except LogAdd('Insert sorted: ' || GetError(ErrPlain)); end;
L.AddStrings(M); L.Add_StringList(M); L.AddStrings(L); LogAdd('AddStrings ' || L.Count);
L.SaveToFile('out/l.txt'); N := TStringList.Create; N.LoadFromFile('out/l.txt'); LogAdd('SaveLoad ' || N.Count || ' ' || N[3]);
N.Clear; N.Sort; LogAdd('Clear ' || N.Count); L.Free; M.Free; N.Destroy;
{ StringBuilder }
B := TStringBuilder.Create; B.Append('x'); B.AppendArray(['y', 'z']); B.AddNewLine; B.Append('w');
LogAdd('Builder ' || Replace(B.Text, #13#10, '|')); B.SaveToFile('out/b.txt'); B.AppendToFile('out/b.txt');
B.Clear; B.Text := 'new'; LogAdd('Builder2 ' || B.Text); B.LoadFromFile('out/b.txt'); LogAdd('Builder3 ' || Replace(B.Text, #13#10, '|')); B.Destroy;
{ Regular Expressions }
R := TRegExpr.Create('\d+'); if R.Exec('a1b22') then repeat LogAdd('Match ' || R.Match || ' ' || R.MatchPos || ' ' || R.MatchLen) until not R.ExecNext;
R.Expression := 'B(\w)'; LogAdd('Expression ' || R.Expression || ' ' || To_Char(R.Exec('abc')) || ' ' || R.Match); R.Free;
R := TRegExpr.Create; try R.Expression := '(a'; R.Exec('a'); except LogAdd('Regex ' || GetError(ErrPlain)); end; R.Destroy;
{ IniFile }
I := TIniFile.Create('out/job.ini');
I.WriteString('Run', 'Name', 'nightly'); I.WriteInteger('Run', 'Count', 3); I.WriteBool('Run', 'On', True); I.WriteFloat('Run', 'Rate', 1.5); I.WriteDateTime('Run', 'At', EncodeDate(2021, 3, 4));
I.WriteString('Run\Sub', 'x', '1'); I.WriteString('Old', 'y', '2');
LogAdd('IniRead ' || I.ReadString('run', 'name', '') || ' ' || I.ReadInteger('Run', 'Count', 0) || ' ' || To_Char(I.ReadBool('Run', 'On', False)) || ' ' || FloatToStr(I.ReadFloat('Run', 'Rate', 0)) || ' ' || FormatDateTime('yyyy-MM-dd', I.ReadDateTime('Run', 'At', 0)) || ' ' || I.ReadString('Run', 'None', 'dflt'));
LogAdd('IniExists ' || To_Char(I.SectionExists('Old')) || ' ' || To_Char(I.ValueExists('Run', 'Count')) || ' ' || To_Char(I.ValueExists('Run', 'Nope')) || ' ' || ExtractFileName(I.Filename));
M := TStringList.Create; I.ReadSection('Run', M); LogAdd('ReadSection ' || M.CommaText);
I.ReadSections(M); LogAdd('ReadSections ' || M.CommaText); I.ReadSectionValues('Old', M); LogAdd('ReadSectionValues ' || M.CommaText);
I.ReadSubSections('Run', M); LogAdd('ReadSubSections ' || M.CommaText);
I.DeleteKey('Run', 'Rate'); I.EraseSection('Old'); I.ReadSections(M); LogAdd('Erased ' || M.CommaText || ' ' || To_Char(I.ValueExists('Run', 'Rate'))); M.Free; I.Free;
RemoveDirectory('out', True); LogAdd('RemoveDirectory ' || To_Char(DirectoryExists('out')));
)SCRIPT";

} // namespace

// A test here is one pass: runJob writes the script to a file, lets a separate process run it, and
// turns the log it leaves into plain texts, which expectLines compares with the expected list. The
// test framework builds a new fixture object for each test, so the temporary folders are not
// shared between tests and what one script writes cannot show up in another's results. Within one
// test a second runJob would reuse the folders, including files left by the first.
class QuelvarTextLibrariesRun : public ::testing::Test
{
protected:
    // Runs the script as a scheduled "quelvar SCRIPT RUN=job.p2s" in a work
    // folder of its own and gives the texts it logged, without the run log's
    // first and last lines and time stamps.
    QStringList runJob(const char *script)
    {
        // The script has to be on disk before the process starts, because the command line passes
        // only its name. The same folder becomes the working directory below, which is why the
        // bare name job.p2s is enough and why files such as a.txt or out/job.ini, named in the
        // scripts without a full path, land here and not in the source or build tree.
        m_work.write(QStringLiteral("job.p2s"), QByteArray(script));
        // Starting from the inherited environment keeps what the program needs to load and run,
        // such as library search paths. This object is a copy: the removals and inserts that
        // follow reach the child process only, and the environment of the test program itself
        // stays as it was.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables would carry the settings of the machine into the run. Without the
        // display variables the child finds no desktop session to connect to, as is usual for a
        // scheduled job, and without NLS_LANG and TNS_ADMIN it does not pick up the language or
        // network configuration of a locally installed Oracle client. Removing a name that is not
        // set has no effect.
        for (const char *name : {"NLS_LANG", "FORMS_PATH", "TNS_ADMIN", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        // Inserting replaces an inherited value of the same name, so an ORACLE_HOME set on the
        // machine gives way to the one the test support code supplies for 12c. The scripts
        // themselves open no database connection.
        env.insert(QStringLiteral("ORACLE_HOME"), e2etest::homeOf(QStringLiteral("12c")));
        // This and the next two variables point into temporary folders of the fixture, so that
        // settings looked up through them come from there and not from the account that runs the
        // tests. A new location for stored settings needs its own entry here, or results could
        // depend on the user's own configuration.
        env.insert(QStringLiteral("QUELVAR_REGISTRY_DIR"), m_registry.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        // The configuration path lies inside the temporary data folder, under a name of its own,
        // so data and configuration stay apart although one temporary folder holds both.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_data.file(QStringLiteral("config")));
        // LC_ALL takes precedence over LANG and the single LC_ variables, so one entry settles the
        // locale whatever else is inherited. The expected lists hold texts whose form can follow
        // the locale, such as "4 Mar 2021" for DateToStr and "2.5" with a decimal point for
        // FloatToStr. The UTF-8 variant keeps the character encoding fixed as well.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess process;
        // The environment and the working directory are read when the process is launched, so both
        // must be set before start. Set later, they would not reach the running child.
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work.path());
        // The program path is a macro that must expand to a string literal, since QStringLiteral
        // accepts nothing else. The arguments go over as a list without a shell, so no quoting is
        // needed. RUN names the script relative to the working directory set just above.
        process.start(QStringLiteral(QUELVAR_QUELVAR), {QStringLiteral("SCRIPT"), QStringLiteral("RUN=job.p2s")});
        // The wait gives up after 60000 milliseconds, one minute, and also returns false if the
        // program could not be started. The check does not stop the function, so the error output
        // and whatever log exists are still collected and shown with the later failures. If the
        // child is still running when this function returns, the QProcess destructor kills it.
        EXPECT_TRUE(process.waitForFinished(60000));
        // The error output is read once, after the wait, and kept in a variable because two checks
        // use it: the search for sanitizer reports and the message of the exit code check. Reading
        // takes the data out of the process buffer, so a second read would give nothing.
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        e2etest::expectNoSanitizerReport(errors);
        // The command line names no log file. The test relies on the program to write job.log into
        // the work folder, under the base name of job.p2s, so renaming the script means changing
        // this name too.
        QStringList lines = runlogtest::runLogLines(StringCollection->LoadStr(m_work.file(QStringLiteral("job.log"))));
        // Zero is expected although the scripts provoke errors on purpose, for example by asking
        // for a COM object or moving a file onto an existing one: they catch these with try and
        // except and log the message. An error that escapes them should show here. The message
        // holds the error output and the log as read, still with warnings, time stamps and its
        // first and last lines.
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString() << lines.join(QLatin1Char('\n')).toStdString();
        // A run log opens with the script's compile warnings, kept apart.
        m_warnings.clear();
        // Only warnings at the head of the log are taken; the loop stops at the first line without
        // the marker, so such a text further down would stay among the results. The marker is
        // searched anywhere in the line because other text may stand before it. The empty check
        // must come first, as first() needs a list with at least one element. Left in place, the
        // warnings would shift the results against the expected list.
        while (!lines.isEmpty() && lines.first().contains(QStringLiteral("***SCRIPT COMPILE WARNING: ")))
            m_warnings << lines.takeFirst();
        // A log with both a first and a last line has at least two entries; with fewer, the length
        // computed below would be negative. The placeholder makes the failure readable: an empty
        // log gives one entry and a single line gives two, neither matches the length of an
        // expected list, and expectLines then prints what was found.
        if (lines.size() < 2)
            return QStringList{QStringLiteral("<no run log>")} + lines;
        // The opening and closing lines belong to the run log and not to the script. With 27 lines
        // left after the warnings, this takes 25 entries from index 1, which is the number the
        // first test expects.
        lines = lines.mid(1, lines.size() - 2);
        // The first 11 characters of a line are the time stamp and what separates it from the
        // text. The reference lets the loop change the list in place. The width is fixed, so a
        // change to the stamp format of the log would leave remains in the results or cut into
        // them. A line shorter than 11 characters becomes empty.
        for (QString &line : lines)
            line = line.mid(11);
        return lines;
    }

    // The function returns void because ASSERT_EQ leaves its function with a plain return. That
    // ends only this comparison, not the calling test, so statements after the call still run when
    // the line counts differ.
    static void expectLines(const QStringList &lines, const QStringList &expected)
    {
        // The counts must agree before the loop, since it indexes both lists with the same i and
        // would otherwise run past the end of the shorter one. A single missing line would also
        // make the later ones differ, so the message shows the whole log instead, where the gap is
        // easier to find.
        ASSERT_EQ(lines.size(), expected.size()) << lines.join(QLatin1Char('\n')).toStdString();
        // Differing lines do not end the loop, so one run reports them together. The printed index
        // starts at 0 and counts the logged texts after the warnings and the opening line are
        // gone, which makes it the position in the expected list.
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines.at(i), expected.at(i)) << "line " << i;
    }

    // The folders are members and not locals of runJob, so they last until the fixture is
    // destroyed. The child process is finished or killed before that, since its QProcess object
    // lives inside runJob, and a test can still look at the files after the run.
    testsupport::TempDir m_registry;
    testsupport::TempDir m_data;
    testsupport::TempDir m_work;
    QStringList m_warnings; // the compile warnings that opened the last run's log
};

// This test covers a typical mixed job with short, partly joined results. One line can check
// several calls: "ef5007a" is "ef" from SubStr with -1, 5 from Instr with start 0, which finds the
// second b of abcabc, "007" from Lpad and "a" from Ctrim. If such a line differs, the script has
// to be read to see which call changed.
TEST_F(QuelvarTextLibrariesRun, AScheduledScriptUsesTheTextAndFileLibraries)
{
    // The 25 entries follow the order of logging. The regular expression loop gives two of them, 1
    // and 22, from one LogAdd. Replace_PLSQL_word gives the count 1 and changes s itself, so the
    // next entry is the new text. The entries "leap" and "cleared" are logged only if their
    // conditions hold, so a failure there shows as a wrong count. In "44259/5/10:20" the first
    // number is the day number of 4 March 2021 and 5 its weekday, a Thursday counted from Sunday
    // as 1.
    const QStringList expected{
        QStringLiteral("a,b"), QStringLiteral("xyz"), QStringLiteral("ef5007a"), QStringLiteral("1"),
        QStringLiteral("x := bar(1);"), QStringLiteral("ab/3"), QStringLiteral("7"), QStringLiteral("1"),
        QStringLiteral("22"), QStringLiteral("FF12True5"), QStringLiteral("2"), QStringLiteral("2021-02-28"),
        QStringLiteral("1"), QStringLiteral("13"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3"),
        QStringLiteral("0"), QStringLiteral("COM objects are not available on this platform"),
        QStringLiteral("44259/5/10:20"), QStringLiteral("2024-2-29"), QStringLiteral("leap"), QStringLiteral("---ab|"),
        QStringLiteral("cleared"), QStringLiteral("13/256"),
    };
    expectLines(runJob(JobScript), expected);
}

// Here a line begins with a label naming the call or group it checks, so a difference points to
// its place in the script. State carries over between the groups: the files made under File
// Handling set up the out folder that the list, builder and INI parts write to, and
// SetCurrentPath(t) has to restore the folder before they use relative paths again.
TEST_F(QuelvarTextLibrariesRun, AScriptCallsEveryElementOfTheTextAndFileLibraries)
{
    // Some results need the script's history. "AddStrings 14" is 3 own lines plus 2 and 2 from M,
    // doubled when L is added to itself. "Find False 1" is the index where pp would go between p
    // and q. "GetFileList 2 h.txt f.txt" is sorted by path, out/h.txt before out/sub/f.txt.
    // "ReadSubSections y=2,Sub" keeps y=2 because that call adds to M, while ReadSections and
    // ReadSectionValues replace its content. "Builder3 xyz|wxyz|w" is the same text saved once and
    // then appended without a line break between.
    const QStringList expected{
        QStringLiteral("SubStr bcd def"),
        QStringLiteral("Upper ABC abc Xy"),
        QStringLiteral("Instr 3 3 0"),
        QStringLiteral("Pad [  7][7**][345]"),
        QStringLiteral("ATrim [a][a ][ a]"),
        QStringLiteral("Trim [a  ][a][a]"),
        QStringLiteral("Trim2 [a][a][b][---]"),
        QStringLiteral("Edit adef abcdef 3 abc"),
        QStringLiteral("Replace aXa aba aba"),
        QStringLiteral("Sides ab ef"),
        QStringLiteral("Like True False True False"),
        QStringLiteral("Nvl [b][a] Hello World 3"),
        QStringLiteral("Files 2 line2 1"),
        QStringLiteral("PLSQL 6 19"),
        QStringLiteral("PLSQL_Replace 2 x := bar(1); y := bar(2);"),
        QStringLiteral("Replace_PLSQL_word 2 x := baz(1); y := baz(2);"),
        QStringLiteral("Words ab [][ab]"),
        QStringLiteral("GetNextWord cd 6"),
        QStringLiteral("GetCurrentWord cd 4"),
        QStringLiteral("GetPreviousWord cd 4"),
        QStringLiteral("PLSQL_to_HTML **not yet implemented in V3.0!**"),
        QStringLiteral("Indent [  a][a][    a]"),
        QStringLiteral("Quote 'it''s' it's"),
        QStringLiteral("CRLF 3 4"),
        QStringLiteral("Blendout [a     ][x := ' ';]"),
        QStringLiteral("CommentOut /*a;*/|b;"),
        QStringLiteral("Wildcard 7 0"),
        QStringLiteral("Params 1 2 b => 2 1"),
        QStringLiteral("SetParam begin p(1, 9); end;"),
        QStringLiteral("Named 2 2 p(a => 7, b => 2);"),
        QStringLiteral("Consts 2 2 24 0123"),
        QStringLiteral("PrintString Not yet implemented in Quelvar V3.0"),
        QStringLiteral("Num 2.5 2.5 31 42 7"),
        QStringLiteral("Format a-3-1.50 3.14 FF"),
        QStringLiteral("Dates 4 Mar 2021 10:20:30 4 Mar 2021 10:20:30 2021-03-04 10:20"),
        QStringLiteral("Ordinals 4 6 2 0 65 B"),
        QStringLiteral("To_Char 12 False 0.5 2020-02-29 6"),
        QStringLiteral("Chars 97 True False"),
        QStringLiteral("StringToList 2 two"),
        QStringLiteral("Encode 2021-01-31 10:20:30.400 1 True False"),
        QStringLiteral("Decode 2021 1 31 10 20 30 400"),
        QStringLiteral("Now True True True True True"),
        QStringLiteral("IncMonth 2021-02-28 2020-11-30 2021-02-07 2021-02-02 2022-01-31"),
        QStringLiteral("IncTime 11:20:30.400 10:22:30.400 10:20:33.400 10:20:31.000"),
        QStringLiteral("ReplaceTime 2021-01-31 01:02:03"),
        QStringLiteral("ReplaceDate 2000-06-01 01:02:03"),
        QStringLiteral("VarType 3 5 False True True"),
        QStringLiteral("VarClear True 13"),
        QStringLiteral("Arrays 1 0 2 True False a"),
        QStringLiteral("Redim 4 z a"),
        QStringLiteral("Create 2 True"),
        QStringLiteral("VarCast 13 3"),
        QStringLiteral("VarCast failed, kept 12"),
        QStringLiteral("VarCopy copied"),
        QStringLiteral("VarDate 7 2021-03-04"),
        QStringLiteral("VarConsts 0 1 2 3 4 5 6 7 8 9 10 11"),
        QStringLiteral("VarConsts2 12 13 16 17 18 19 20 72 256 257"),
        QStringLiteral("COM COM objects are not available on this platform"),
        QStringLiteral("RemoteCOM 'no guid' is not a valid GUID value"),
        QStringLiteral("FileSeek 2 CDE 6"),
        QStringLiteral("FileRead closed [] -1"),
        QStringLiteral("Names a/b.sql a/b |.gz b.txt a/"),
        QStringLiteral("Paths ../z/f.txt /aaaa/.../file.txt /dst/a/f.txt /"),
        QStringLiteral("Expand True"),
        QStringLiteral("Exists True False True 6"),
        QStringLiteral("MoveFile onto a file: Cannot write file \"out/h.txt\". File exists"),
        QStringLiteral("GetFileList 2 h.txt f.txt"),
        QStringLiteral("GetDirList 1 sub"),
        QStringLiteral("Attributes 128 16 511"),
        QStringLiteral("ReadOnly 1 False"),
        QStringLiteral("Normal 128 True False"),
        QStringLiteral("FileDate 2020-05-06 07:08:09"),
        QStringLiteral("CurrentPath out True"),
        QStringLiteral("Disk True True -1"),
        QStringLiteral("QuickSearch True False"),
        QStringLiteral("HTMLPrintPreview No dialog can be shown in an unattended script run"),
        // printing shows no window: an unattended run prints (here a file that is not there)
        QStringLiteral("HTMLPrint The HTML file \"out/x.htm\" does not exist"),
        QStringLiteral("FileConsts 1 2 4 16 32 1024 128 256 2048 16384 65536"),
        QStringLiteral("ModeConsts 0 1 0 16 32 48 64 55216 55217 55218 55219"),
        QStringLiteral("List c,d,b,a 3 1 7 True"),
        QStringLiteral("Edited a,d 2"),
        QStringLiteral("Operators d,x True False"),
        QStringLiteral("Names j 1 2 i=3"),
        QStringLiteral("Props z=0 5 True False"),
        QStringLiteral("Sorted p,q True"),
        QStringLiteral("Find False 1"),
        QStringLiteral("Insert sorted: Operation not allowed on sorted list"),
        QStringLiteral("AddStrings 14"),
        QStringLiteral("SaveLoad 14 p"),
        QStringLiteral("Clear 0"),
        QStringLiteral("Builder xyz|w"),
        QStringLiteral("Builder2 new"),
        QStringLiteral("Builder3 xyz|wxyz|w"),
        QStringLiteral("Match 1 2 1"),
        QStringLiteral("Match 22 4 2"),
        QStringLiteral("Expression B(\\w) True bc"),
        QStringLiteral("Regex TRegExpr(comp): ParseReg Unmatched () (pos 2)"),
        QStringLiteral("IniRead nightly 3 True 1.5 2021-03-04 dflt"),
        QStringLiteral("IniExists True True False job.ini"),
        QStringLiteral("ReadSection Name,Count,On,Rate,At"),
        QStringLiteral("ReadSections Run,Run\\Sub,Old"),
        QStringLiteral("ReadSectionValues y=2"),
        QStringLiteral("ReadSubSections y=2,Sub"),
        QStringLiteral("Erased Run,Run\\Sub False"),
        QStringLiteral("RemoveDirectory False"),
    };
    // The job runs while the argument of this call is evaluated, and that run also fills
    // m_warnings, so the check for the deprecation warning has to come after it. The warning is
    // looked for in the joined text, which leaves its position and the number of other warnings
    // open.
    expectLines(runJob(EveryElementScript), expected);
    // the deprecated routines it calls are named before the run starts
    EXPECT_TRUE(m_warnings.join(QLatin1Char('\n')).contains(QStringLiteral("\"PLSQL_Replace\" is deprecated")))
        << m_warnings.join(QLatin1Char('\n')).toStdString();
}
