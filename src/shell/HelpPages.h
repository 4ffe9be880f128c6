#pragma once
// The pages of the product's web site that the windows open as their help; HelpPageLink(id)
// (personaldetailsfile.h) makes the address from the site setting.

namespace HelpPages
{
constexpr int MainWindow = 4482;
constexpr int DataSheet = 4483;
constexpr int OpenFromServer = 4484;
constexpr int RecordHeader = 4485;
constexpr int AnonymousPatientDetails = 4486;
constexpr int NewServerRecord = 4487;
constexpr int ServerLogin = 4488;
constexpr int Options = 4489;
constexpr int InterpretationOptions = 4490;
constexpr int BackupPatientDetails = 4491;
constexpr int RestorePatientDetails = 4492;
constexpr int EventOptions = 4493;
constexpr int SerialPlot = 4495;
constexpr int RecordReport = 4496;
constexpr int EnterComment = 4498;
constexpr int EnterOpinion = 4499;
constexpr int CombinedReport = 4506;
constexpr int EditAgent = 4512;
constexpr int RecordWindowWarnings = 4518;
constexpr int SaveToServer = 4566;
constexpr int ServerAddress = 4647;
constexpr int ExportPatientDetails = 4569;
constexpr int CombinedScreenReportLink = 4597;
constexpr int SurveillancePatientReport = 4653;
constexpr int MiniWrightDigitalImport = 4654;
constexpr int Brevo1Import = 4655;
constexpr int SurveillanceUserReport = 4795;
} // namespace HelpPages
