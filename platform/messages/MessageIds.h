#pragma once
// The language IDs of the messages that the program's layers below the front ends give (errors,
// the reasons a change is refused), named; their English is in languages/english.lng, the one
// place the texts are written. A test checks that every ID here has its text there.

#include "platform/messages/Message.h"

namespace msg::id {

// Hive files: the header, the transaction logs, the check of the cells, the file itself, and
// the writing of a new version. A fragment (lower case) follows "The registry hive file '...' ".
inline constexpr Id ListOf{23600};
inline constexpr Id HiveFileSays{23601};
inline constexpr Id HiveTooShort{23602};
inline constexpr Id HiveNotAHive{23603};
inline constexpr Id HiveUnknownVersion{23604};
inline constexpr Id HiveIsLog{23605};
inline constexpr Id HiveBadChecksum{23606};
inline constexpr Id HiveBadLength{23607};
inline constexpr Id HiveCutOff{23608};
inline constexpr Id HiveRootOutside{23609};
inline constexpr Id HiveDirtyLogs{23610};
inline constexpr Id HiveDirtyNoLogs{23611};
inline constexpr Id HiveVersionNotWritten{23612};
inline constexpr Id HiveFormatNotWritten{23613};
inline constexpr Id LogNotALog{23614};
inline constexpr Id LogBadChecksum{23615};
inline constexpr Id LogOtherHive{23616};
inline constexpr Id LogNotWhole{23617};
inline constexpr Id LogOtherTime{23618};
inline constexpr Id LogBadLength{23619};
inline constexpr Id LogNoPageList{23620};
inline constexpr Id LogShorterThanList{23621};
inline constexpr Id LogPagesNotBins{23622};
inline constexpr Id LogEntryAt{23623};
inline constexpr Id LogEntryCutOff{23624};
inline constexpr Id LogEntryBadHash{23625};
inline constexpr Id LogEntryBadLength{23626};
inline constexpr Id LogEntryBadPage{23627};
inline constexpr Id LogOlder{23628};
inline constexpr Id LogNoFollowingChanges{23629};
inline constexpr Id LogBinsDoNotAddUp{23630};
inline constexpr Id LogNoneBeside{23631};
inline constexpr Id CellCheckStopped{23632};
inline constexpr Id CellSecurityOvercounted{23633};
inline constexpr Id CellNoBin{23634};
inline constexpr Id CellBinDamaged{23635};
inline constexpr Id CellBadSize{23636};
inline constexpr Id CellNotUsed{23637};
inline constexpr Id CellUsedTwice{23638};
inline constexpr Id CellDamaged{23639};
inline constexpr Id CellSecurityDamaged{23640};
inline constexpr Id CellSecurityBadLink{23641};
inline constexpr Id CellValueNameDamaged{23642};
inline constexpr Id CellValueNameUndecodable{23643};
inline constexpr Id CellValueDataDamaged{23644};
inline constexpr Id CellKeyNameDamaged{23645};
inline constexpr Id CellKeyWrongParent{23646};
inline constexpr Id CellSubkeyListDamaged{23647};
inline constexpr Id CellKeyDamaged{23648};
inline constexpr Id CellKeyNameUndecodable{23649};
inline constexpr Id CellSameNames{23650};
inline constexpr Id CellNoBins{23651};
inline constexpr Id CellKindSecurity{23652};
inline constexpr Id CellKindValueList{23653};
inline constexpr Id CellKindValue{23654};
inline constexpr Id CellKindValueData{23655};
inline constexpr Id CellKindKey{23656};
inline constexpr Id CellKindClassName{23657};
inline constexpr Id CellKindSubkeyList{23658};
inline constexpr Id CellsUnmapped{23659};
inline constexpr Id AttributeUnreadable{23660};
inline constexpr Id AttributeTooLarge{23661};
inline constexpr Id AttributesUnlisted{23662};
inline constexpr Id AttributesOfNewUnlisted{23663};
inline constexpr Id AttributeInherited{23664};
inline constexpr Id AttributeNotKept{23665};
inline constexpr Id HiveNotWritten{23666};
inline constexpr Id OwnerNotKept{23667};
inline constexpr Id AttributesUnreadable{23668};
inline constexpr Id WriteRefused{23669};
inline constexpr Id FolderNotFlushedPutBack{23670};
inline constexpr Id HiveWrittenFolderNotFlushed{23671};
inline constexpr Id HiveNotSaved{23672};
inline constexpr Id HiveChangedSinceCheck{23673};
inline constexpr Id HiveGone{23674};
inline constexpr Id HiveNotExaminable{23675};
inline constexpr Id HiveChangedByOther{23676};
inline constexpr Id HiveNoReadBack{23677};
inline constexpr Id HiveCannotOpen{23678};
inline constexpr Id HiveCannotRead{23679};
inline constexpr Id HiveNotRegular{23680};
inline constexpr Id HiveDamaged{23681};
inline constexpr Id HiveOpenedReadOnly{23682};
inline constexpr Id HiveReadOnlyBecause{23683};
inline constexpr Id LogNotRegular{23684};
inline constexpr Id LogUnreadable{23685};
inline constexpr Id LogsNotApplied{23686};
inline constexpr Id LogsNoMemory{23687};
inline constexpr Id LogsGiveBadHive{23688};
inline constexpr Id HiveNotExaminableBecause{23689};
inline constexpr Id HiveOnReadOnlyFs{23690};
inline constexpr Id HiveFolderNotWritable{23691};
inline constexpr Id HiveHardLinks{23692};
inline constexpr Id HiveOtherOwner{23693};
inline constexpr Id HiveNotMapped{23694};
inline constexpr Id HiveDamagedCells{23695};
inline constexpr Id HiveNotReplaceable{23696};
inline constexpr Id ValueTooLarge{23697};
inline constexpr Id ValueHoldsBytes{23698};
inline constexpr Id HiveUnreadableValues{23699};
inline constexpr Id TooManyValues{23700};
inline constexpr Id FolderNotOpened{23701};
inline constexpr Id FolderNotRead{23702};
inline constexpr Id FolderLocked{23703};
inline constexpr Id HiveForTwoRoots{23704};
inline constexpr Id LinkLeadsOut{23705};
inline constexpr Id KeyOutsideHives{23706};
// Windows: the hive files of another installation's folder.
inline constexpr Id HiveMarkedReadOnly{23707};
inline constexpr Id HiveInUse{23708};
inline constexpr Id HiveTooLarge{23709};
inline constexpr Id SecurityNotKept{23710};
inline constexpr Id SecurityUnreadable{23711};
inline constexpr Id FileAttributesNotKept{23712};
inline constexpr Id StreamsUnlisted{23713};
inline constexpr Id StreamNotKept{23714};
inline constexpr Id PathIsLink{23715};
inline constexpr Id PathLeadsOut{23716};

// The registry backends and their accessor.
inline constexpr Id RegistryReadOnlyView{23720};
inline constexpr Id NoBackend{23721};
inline constexpr Id RegistryOpenedReadOnly{23722};
inline constexpr Id InvalidDataType{23723};
inline constexpr Id SetDataFailed{23724};
inline constexpr Id TwoSentences{23725};
inline constexpr Id WindowsRefused{23281};
inline constexpr Id AdminRightsNeeded{23282};

// The registry transfer (a block, an unblock): why a copy was not made.
inline constexpr Id TransferValueUnreadable{23730};
inline constexpr Id TransferValueNotCopied{23731};
inline constexpr Id TransferTooDeep{23732};
inline constexpr Id TransferAttributesUnreadable{23733};
inline constexpr Id TransferSubkeyAttributesUnreadable{23734};
inline constexpr Id TransferBadSubkeyName{23735};
inline constexpr Id TransferSubkeyNotOpened{23736};
inline constexpr Id TransferRefused{23737};
inline constexpr Id TransferInsideBatch{23738};
inline constexpr Id TransferKeyNotOpened{23739};
inline constexpr Id TransferDestinationNotMade{23740};
inline constexpr Id TransferOverlapping{23741};
inline constexpr Id TransferBadName{23742};
inline constexpr Id TransferParentNotOpened{23743};
inline constexpr Id TransferOldValueNotRemoved{23744};
inline constexpr Id TransferValueMissing{23745};

// Files beside the registry: the installation's files, the snapshot, settings, language files.
inline constexpr Id LinkLeadsNowhere{23760};
inline constexpr Id LeadsOutOfInstallation{23761};
inline constexpr Id NotAFolderNotUsed{23762};
inline constexpr Id NotARegularFileNotUsed{23763};
inline constexpr Id WrittenFolderNotFlushed{23764};
inline constexpr Id CannotWriteFile{23765};
inline constexpr Id SnapshotNotWritten{23766};
inline constexpr Id LanguageFileNotOpened{23767};
inline constexpr Id LanguageFileNotRead{23768};
inline constexpr Id IniNotWritten{23769};
inline constexpr Id IniEntryNotOneLine{23770};
inline constexpr Id IniNotReadable{23771};

// The snapshot before a change.
inline constexpr Id SnapshotShortfall{23244};
inline constexpr Id SnapshotMoreNames{23245};

// The restore tab.
inline constexpr Id RestoreNotWritten{23280};
inline constexpr Id RestoreKeysNotOpened{23290};

// The report program.
inline constexpr Id ReportUnknownArgument{23800};
inline constexpr Id ReportNeedsValue{23801};
inline constexpr Id ReportNeedsNonEmptyValue{23802};
inline constexpr Id ReportGivenTwice{23803};
inline constexpr Id ReportBadFormat{23804};
inline constexpr Id ReportUserOneRoot{23805};
inline constexpr Id ReportOutputInside{23806};
inline constexpr Id ReportNotWritten{23807};
inline constexpr Id ReportNoEmbedded{23808};
inline constexpr Id ReportTryHelp{23809};
inline constexpr Id ReportFileNotWritten{23810};
inline constexpr Id ReportChooseWithUser{23811};
inline constexpr Id ReportNoUserOnWindows{23812};

// Any layer.
inline constexpr Id UnknownError{23088};

}  // namespace msg::id
