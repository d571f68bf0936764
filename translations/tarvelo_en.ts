<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ExifError</name>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Exif、またはDCF形式ではありません</source>
        <translation>Not in Exif or DCF format</translation>
    </message>
    <message>
        <source>ユーザコメントは不明な形式です</source>
        <translation>The user comment is in an unknown format</translation>
    </message>
    <message>
        <source>ASCII文字以外は書き込みできません</source>
        <translation>Only ASCII characters can be written</translation>
    </message>
    <message>
        <source>不正なストリーム</source>
        <translation>Invalid stream</translation>
    </message>
    <message>
        <source>不正なインデックス</source>
        <translation>Invalid index</translation>
    </message>
    <message>
        <source>タグが見つかりません</source>
        <translation>Tag not found</translation>
    </message>
    <message>
        <source>日時は不明です</source>
        <translation>Unknown date and time</translation>
    </message>
    <message>
        <source>不明なエラーです</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>有効な画像ファイルではありません</source>
        <translation>Not a valid picture file</translation>
    </message>
    <message>
        <source>Exifデータが大きすぎます</source>
        <translation>The Exif data is too large</translation>
    </message>
</context>
<context>
    <name>ExifSummary</name>
    <message>
        <source>メーカー</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>モデル</source>
        <translation>Camera Model Name</translation>
    </message>
    <message>
        <source>ソフトウェア</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>撮影者</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>著作権表示</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Exifバージョン</source>
        <translation>Exif Version</translation>
    </message>
    <message>
        <source>実効画像幅</source>
        <translation>Exif Image Width</translation>
    </message>
    <message>
        <source>実効画像高さ</source>
        <translation>Exif Image Height</translation>
    </message>
    <message>
        <source>ユーザコメント</source>
        <translation>User Comment</translation>
    </message>
    <message>
        <source>撮影された日時</source>
        <translation>Date/Time Original</translation>
    </message>
    <message>
        <source>画像がデジタル化された日時</source>
        <translation>Create Date</translation>
    </message>
    <message>
        <source>露出時間(秒)</source>
        <translation>Exposure Time (s)</translation>
    </message>
    <message>
        <source>F値</source>
        <translation>F Number</translation>
    </message>
    <message>
        <source>シャッタースピード(APEX)</source>
        <translation>Shutter Speed Value (APEX)</translation>
    </message>
    <message>
        <source>絞り(APEX)</source>
        <translation>Aperture Value (APEX)</translation>
    </message>
    <message>
        <source>輝度(APEX)</source>
        <translation>Brightness Value (APEX)</translation>
    </message>
    <message>
        <source>露出補正(APEX)</source>
        <translation>Exposure Compensation (APEX)</translation>
    </message>
    <message>
        <source>レンズの最小F値(APEX)</source>
        <translation>Max Aperture Value (APEX)</translation>
    </message>
    <message>
        <source>被写体距離(m)</source>
        <translation>Subject Distance (m)</translation>
    </message>
    <message>
        <source>光源</source>
        <translation>Light Source</translation>
    </message>
    <message>
        <source>フラッシュ</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>レンズの焦点距離(mm)</source>
        <translation>Focal Length (mm)</translation>
    </message>
    <message>
        <source>フラッシュ強度(BCPS)</source>
        <translation>Flash Energy (BCPS)</translation>
    </message>
    <message>
        <source>被写体位置X</source>
        <translation>Subject Location X</translation>
    </message>
    <message>
        <source>被写体位置Y</source>
        <translation>Subject Location Y</translation>
    </message>
    <message>
        <source>センサ方式</source>
        <translation>Sensing Method</translation>
    </message>
    <message>
        <source>画像入力機器の種類</source>
        <translation>File Source</translation>
    </message>
    <message>
        <source>デジタルカメラ</source>
        <translation>Digital Camera</translation>
    </message>
    <message>
        <source>緯度</source>
        <translation>GPS Latitude</translation>
    </message>
    <message>
        <source>経度</source>
        <translation>GPS Longitude</translation>
    </message>
</context>
<context>
    <name>ExifTexts</name>
    <message>
        <source>非圧縮</source>
        <translation>Uncompressed</translation>
    </message>
    <message>
        <source>インチ</source>
        <translation>inches</translation>
    </message>
    <message>
        <source>センチメートル</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>未定義</source>
        <translation>Not Defined</translation>
    </message>
    <message>
        <source>マニュアル</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>ノーマルプログラム</source>
        <translation>Program AE</translation>
    </message>
    <message>
        <source>露出優先</source>
        <translation>Aperture-priority AE</translation>
    </message>
    <message>
        <source>シャッタ優先</source>
        <translation>Shutter speed priority AE</translation>
    </message>
    <message>
        <source>creativeプログラム</source>
        <translation>Creative (Slow speed)</translation>
    </message>
    <message>
        <source>actionプログラム</source>
        <translation>Action (High speed)</translation>
    </message>
    <message>
        <source>ポートレイトモード</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>ランドスケープモード</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>中央重点</source>
        <translation>Center-weighted average</translation>
    </message>
    <message>
        <source>スポット</source>
        <translation>Spot</translation>
    </message>
    <message>
        <source>マルチスポット</source>
        <translation>Multi-spot</translation>
    </message>
    <message>
        <source>分割測光</source>
        <translation>Multi-segment</translation>
    </message>
    <message>
        <source>部分測光</source>
        <translation>Partial</translation>
    </message>
    <message>
        <source>その他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>昼光</source>
        <translation>Daylight</translation>
    </message>
    <message>
        <source>蛍光灯</source>
        <translation>Fluorescent</translation>
    </message>
    <message>
        <source>タングステン</source>
        <translation>Tungsten (Incandescent)</translation>
    </message>
    <message>
        <source>標準光 A</source>
        <translation>Standard Light A</translation>
    </message>
    <message>
        <source>標準光 B</source>
        <translation>Standard Light B</translation>
    </message>
    <message>
        <source>標準光 C</source>
        <translation>Standard Light C</translation>
    </message>
    <message>
        <source>単チップカラーセンサ</source>
        <translation>One-chip color area</translation>
    </message>
    <message>
        <source>2チップカラーセンサ</source>
        <translation>Two-chip color area</translation>
    </message>
    <message>
        <source>3チップカラーセンサ</source>
        <translation>Three-chip color area</translation>
    </message>
    <message>
        <source>色順次カラーセンサ</source>
        <translation>Color sequential area</translation>
    </message>
    <message>
        <source>3線リニアセンサ</source>
        <translation>Trilinear</translation>
    </message>
    <message>
        <source>色順次リニアセンサ</source>
        <translation>Color sequential linear</translation>
    </message>
</context>
<context>
    <name>rtl</name>
    <message>
        <source>無効な画像です: %1</source>
        <translation>Invalid picture: %1</translation>
    </message>
    <message>
        <source>日付に変換できない値が渡されました</source>
        <translation>The value cannot be converted to a date</translation>
    </message>
    <message>
        <source>時刻に変換できない値が渡されました</source>
        <translation>The value cannot be converted to a time</translation>
    </message>
    <message>
        <source>ストリームの読み込みエラー</source>
        <translation>Stream read error</translation>
    </message>
    <message>
        <source>ストリームの書き込みエラー</source>
        <translation>Stream write error</translation>
    </message>
    <message>
        <source>ストリームの書き込みエラー: %1</source>
        <translation>Stream write error: %1</translation>
    </message>
    <message>
        <source>ファイル %1 を開けません。%2</source>
        <translation>Cannot open file %1. %2</translation>
    </message>
    <message>
        <source>リストのインデックスが範囲を超えています (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
    <message>
        <source>%1 を %2 に代入できません</source>
        <translation>Cannot assign a %1 to a %2</translation>
    </message>
    <message>
        <source>0 による除算</source>
        <translation>Division by zero</translation>
    </message>
    <message>
        <source>無効な浮動小数点演算</source>
        <translation>Invalid floating point operation</translation>
    </message>
</context>
<context>
    <name>tarvelo::Caption</name>
    <message numerus="yes">
        <source>［%n 枚を選択］</source>
        <translation>
            <numerusform> [%n selected]</numerusform>
            <numerusform> [%n selected]</numerusform>
        </translation>
    </message>
    <message>
        <source> ［読めません］</source>
        <translation> [unreadable]</translation>
    </message>
</context>
<context>
    <name>tarvelo::FocusAreas</name>
    <message>
        <source>マニュアルフォーカス: 合焦位置の記録はありません</source>
        <translation>Manual focus: no focus points recorded</translation>
    </message>
    <message>
        <source>合焦位置の記録がありません</source>
        <translation>No focus points recorded</translation>
    </message>
    <message>
        <source>撮影後に回転された画像です: 合焦位置は合いません</source>
        <translation>Turned after it was taken: the focus points no longer fit</translation>
    </message>
</context>
<context>
    <name>tarvelo::TAllTagsPanel</name>
    <message>
        <source>メーカーノート</source>
        <translation>Maker note</translation>
    </message>
    <message>
        <source>タグを検索</source>
        <translation>Search the tags</translation>
    </message>
    <message>
        <source>タグ</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>tarvelo::TCaptionPanel</name>
    <message>
        <source>（複数の値）</source>
        <translation>(several values)</translation>
    </message>
    <message>
        <source>キャプションとキーワード</source>
        <translation>Captions and keywords</translation>
    </message>
    <message>
        <source>カンマで区切る（階層は 場所|日本|京都）</source>
        <translation>separated by commas (a hierarchy as Places|Japan|Kyoto)</translation>
    </message>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>キャプション</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>キーワード</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>作成者</source>
        <translation>Creator</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>市区町村</source>
        <translation>City</translation>
    </message>
    <message>
        <source>国</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>テンプレート</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>テンプレートを選択中の写真に書き込みます（変数は写真ごとに埋めます）</source>
        <translation>Writes the template to the selected pictures (its variables filled from each picture)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>入力した欄をこの名前のテンプレートとして保存します</source>
        <translation>Saves the fields typed in as a template of this name</translation>
    </message>
    <message>
        <source>書き込む（Ctrl+Enter）</source>
        <translation>Write (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>写真が選ばれていません</source>
        <translation>No picture is chosen</translation>
    </message>
    <message numerus="yes">
        <source>%n 枚の写真</source>
        <translation>
            <numerusform>%n picture</numerusform>
            <numerusform>%n pictures</numerusform>
        </translation>
    </message>
    <message>
        <source>一部の写真のみ: %1</source>
        <translation>Only some of the pictures: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>テンプレートを保存できません: %1</source>
        <translation>The template cannot be saved: %1</translation>
    </message>
</context>
<context>
    <name>tarvelo::TCompareMode</name>
    <message>
        <source>比べる写真: %1（C で並べて表示）</source>
        <translation>To compare: %1 (C shows them side by side)</translation>
    </message>
    <message>
        <source>Ctrl+クリックで比べる写真を選んでから C を押してください</source>
        <translation>Choose a picture to compare with Ctrl+click, then press C</translation>
    </message>
</context>
<context>
    <name>tarvelo::TExifPane</name>
    <message>
        <source>Exif情報</source>
        <translation>Exif information</translation>
    </message>
    <message>
        <source>(C)Google Mapで開く</source>
        <translation>Open in (C)Google Maps</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Exif</source>
        <translation>Exif</translation>
    </message>
    <message>
        <source>すべてのタグ</source>
        <translation>All tags</translation>
    </message>
</context>
<context>
    <name>tarvelo::TExposureView</name>
    <message>
        <source>クリックで隅を移す</source>
        <translation>Click to move it to the next corner</translation>
    </message>
    <message>
        <source> ［白飛び %1 %・黒つぶれ %2 %（%3）］</source>
        <translation> [%1 % over, %2 % under (%3)]</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>preview</translation>
    </message>
    <message>
        <source>画像</source>
        <translation>picture</translation>
    </message>
</context>
<context>
    <name>tarvelo::TFolderColumn</name>
    <message>
        <source>検索（タイトル・キャプション・キーワード・名前）</source>
        <translation>Search (titles, captions, keywords, names)</translation>
    </message>
</context>
<context>
    <name>tarvelo::TFolderDialog</name>
    <message>
        <source>最近使ったフォルダ:</source>
        <translation>Folders used last:</translation>
    </message>
    <message>
        <source>フォルダ:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>参照…</source>
        <translation>Browse…</translation>
    </message>
</context>
<context>
    <name>tarvelo::TFolderSession</name>
    <message>
        <source>降順</source>
        <translation>Descending</translation>
    </message>
    <message>
        <source>昇順</source>
        <translation>Ascending</translation>
    </message>
    <message>
        <source>評価で絞り込み</source>
        <translation>Filter by rating</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>All</translation>
    </message>
    <message>
        <source>%1 以上</source>
        <translation>%1 or more</translation>
    </message>
    <message>
        <source>ラベルで絞り込み</source>
        <translation>Filter by label</translation>
    </message>
    <message>
        <source>不採用を隠す</source>
        <translation>Hide rejects</translation>
    </message>
    <message>
        <source>RAW と JPEG を別々に表示</source>
        <translation>Show RAW and JPEG apart</translation>
    </message>
    <message>
        <source>名前順</source>
        <translation>By name</translation>
    </message>
    <message>
        <source>撮影日時順</source>
        <translation>By date taken</translation>
    </message>
    <message>
        <source>更新日時順</source>
        <translation>By date modified</translation>
    </message>
    <message>
        <source>サイズ順</source>
        <translation>By size</translation>
    </message>
    <message>
        <source>評価順</source>
        <translation>By rating</translation>
    </message>
    <message>
        <source>ラベル %1</source>
        <translation>label %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 枚中 %2 枚を表示: %3</source>
        <translation>%2 of %1 shown: %3</translation>
    </message>
    <message numerus="yes">
        <source>%n 枚</source>
        <translation>
            <numerusform>%n picture</numerusform>
            <numerusform>%n pictures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>、%n 枚は読めません</source>
        <translation>
            <numerusform>, %n could not be read</numerusform>
            <numerusform>, %n could not be read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>読めないファイルも表示（%n 枚）</source>
        <translation>
            <numerusform>Show the file that cannot be read (%n)</numerusform>
            <numerusform>Show the files that cannot be read (%n)</numerusform>
        </translation>
    </message>
    <message>
        <source>読めないファイルも表示</source>
        <translation>Show files that cannot be read</translation>
    </message>
    <message>
        <source>白飛び・黒つぶれで絞り込み</source>
        <translation>Filter by clipping</translation>
    </message>
    <message>
        <source>%1 % を超えるものを隠す</source>
        <translation>Hide those over %1 %</translation>
    </message>
    <message>
        <source>白飛び・黒つぶれ %1 % 以下</source>
        <translation>clipped %1 % or less</translation>
    </message>
    <message>
        <source>キーワードで絞り込み</source>
        <translation>Filter by keyword</translation>
    </message>
    <message>
        <source>キーワード「%1」</source>
        <translation>keyword &quot;%1&quot;</translation>
    </message>
    <message>
        <source>検索「%1」</source>
        <translation>search &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>tarvelo::TFolderTreeModel</name>
    <message>
        <source>コンピューター</source>
        <translation>Computer</translation>
    </message>
</context>
<context>
    <name>tarvelo::TMenus</name>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>表示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>評価とラベル</source>
        <translation>Ratings and labels</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>表示の倍率（5 % から 800 %）</source>
        <translation>The zoom (5 % to 800 %)</translation>
    </message>
    <message>
        <source>キーの一覧</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>メニュー</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tarvelo::TPictureActing</name>
    <message>
        <source>名前の変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>新しい名前:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>完全に削除</source>
        <translation>Delete for good</translation>
    </message>
    <message>
        <source>「%1」を完全に削除しますか？ごみ箱には移りません。</source>
        <translation>Delete &quot;%1&quot; for good? It does not go to the trash.</translation>
    </message>
    <message>
        <source>置き換え</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>「%1」は既にあります。置き換えますか？（今あるファイルはごみ箱に移ります）</source>
        <translation>&quot;%1&quot; already exists. Replace it? (The file there goes to the trash.)</translation>
    </message>
    <message numerus="yes">
        <source>%1 ほか %n ファイル</source>
        <translation>
            <numerusform>%1 and %n more file</numerusform>
            <numerusform>%1 and %n more files</numerusform>
        </translation>
    </message>
    <message>
        <source>評価を外しました</source>
        <translation>Rating removed</translation>
    </message>
    <message>
        <source>不採用にしました</source>
        <translation>Rejected</translation>
    </message>
    <message>
        <source>%1 をつけました</source>
        <translation>Rated %1</translation>
    </message>
    <message>
        <source>ラベルを %1 にしました</source>
        <translation>Label set to %1</translation>
    </message>
    <message>
        <source>ラベルを外しました</source>
        <translation>Label removed</translation>
    </message>
    <message>
        <source>（Ctrl+Z で元に戻せます）</source>
        <translation> (Ctrl+Z to undo)</translation>
    </message>
    <message>
        <source>JPEG を回転しました。RAW ファイルはそのままです（Ctrl+Z で元に戻せます）</source>
        <translation>Turned the JPEG; the RAW file is left as it is (Ctrl+Z to undo)</translation>
    </message>
    <message>
        <source>回転しました（Ctrl+Z で元に戻せます）</source>
        <translation>Turned (Ctrl+Z to undo)</translation>
    </message>
    <message>
        <source>「%1」を削除しました</source>
        <translation>Deleted &quot;%1&quot;</translation>
    </message>
    <message>
        <source>「%1」をごみ箱に移しました（Ctrl+Z で元に戻せます）</source>
        <translation>Moved &quot;%1&quot; to the trash (Ctrl+Z to undo)</translation>
    </message>
    <message>
        <source>%1 を書き込みました（Ctrl+Z で元に戻せます）</source>
        <translation>Wrote %1 (Ctrl+Z to undo)</translation>
    </message>
    <message>
        <source>同じ名前のファイルがあるため、そのままにしました: </source>
        <translation>Left as it was, a file of the same name is there: </translation>
    </message>
    <message>
        <source>「%1」を %2 に移動しました</source>
        <translation>Moved &quot;%1&quot; to %2</translation>
    </message>
    <message>
        <source>「%1」を %2 にコピーしました</source>
        <translation>Copied &quot;%1&quot; to %2</translation>
    </message>
    <message>
        <source>名前を「%1」に変えました</source>
        <translation>Renamed to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>元に戻しました</source>
        <translation>Undone</translation>
    </message>
    <message>
        <source>中断されていた操作を直しました: %1</source>
        <translation>Put right what an interrupted operation left half done: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>（一部は次回の起動時に直します）</source>
        <translation> (the rest is put right at the next start)</translation>
    </message>
    <message numerus="yes">
        <source>%n 枚: </source>
        <translation>
            <numerusform>%n picture: </numerusform>
            <numerusform>%n pictures: </numerusform>
        </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n 枚は変えられませんでした: </source>
        <translation>
            <numerusform>%n picture could not be changed: </numerusform>
            <numerusform>%n pictures could not be changed: </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 ほか %n 枚</source>
        <translation>
            <numerusform>%1 and %n more picture</numerusform>
            <numerusform>%1 and %n more pictures</numerusform>
        </translation>
    </message>
    <message>
        <source>元に戻しました: %1</source>
        <translation>Undone: %1</translation>
    </message>
    <message>
        <source>「%1」を移動するフォルダ</source>
        <translation>The folder to move %1 to</translation>
    </message>
    <message>
        <source>「%1」をコピーするフォルダ</source>
        <translation>The folder to copy %1 to</translation>
    </message>
    <message>
        <source>回転しています…</source>
        <translation>Turning…</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>キャプションを書き込みました</source>
        <translation>captions written</translation>
    </message>
</context>
<context>
    <name>tarvelo::TPictureOperations</name>
    <message>
        <source>このファイルには別の名前（ハードリンク）があるため書き換えません</source>
        <translation>This file has other names (hard links), so it is not rewritten</translation>
    </message>
    <message>
        <source>JPEG の画像だけに書き込めます</source>
        <translation>Only JPEG pictures can be written</translation>
    </message>
    <message>
        <source>書き込めません: </source>
        <translation>Cannot write: </translation>
    </message>
    <message>
        <source>JPEG の画像だけが回転できます</source>
        <translation>Only JPEG pictures can be turned</translation>
    </message>
    <message>
        <source>画素を欠かさずには回転できないため、向きのタグで回転しました</source>
        <translation>Cannot be turned without losing pixels, so it was turned by its Orientation tag</translation>
    </message>
    <message>
        <source>回転できません: </source>
        <translation>Cannot turn: </translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>The file is not there</translation>
    </message>
    <message>
        <source>削除できません: </source>
        <translation>Cannot delete: </translation>
    </message>
    <message>
        <source>名前が空です</source>
        <translation>The name is empty</translation>
    </message>
    <message>
        <source>名前に「/」は使えません</source>
        <translation>A name cannot hold &quot;/&quot;</translation>
    </message>
    <message>
        <source>名前が変わっていません</source>
        <translation>The name has not changed</translation>
    </message>
    <message>
        <source>同じ名前のファイルがあります: </source>
        <translation>A file of that name exists: </translation>
    </message>
    <message>
        <source>名前を変えられません</source>
        <translation>Cannot rename</translation>
    </message>
    <message>
        <source>フォルダがありません: </source>
        <translation>No such folder: </translation>
    </message>
    <message>
        <source>同じフォルダです</source>
        <translation>It is the same folder</translation>
    </message>
    <message>
        <source>同じ名前のファイルをごみ箱に移せません: </source>
        <translation>Cannot move the file of the same name to the trash: </translation>
    </message>
    <message>
        <source>移動できません: </source>
        <translation>Cannot move: </translation>
    </message>
    <message>
        <source>コピーできません: </source>
        <translation>Cannot copy: </translation>
    </message>
    <message>
        <source>元に戻す操作がありません</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>元の場所に別のファイルがあるため戻せません</source>
        <translation>Cannot bring it back: another file is in its place</translation>
    </message>
    <message>
        <source>ごみ箱から戻せません</source>
        <translation>Cannot bring it back from the trash</translation>
    </message>
    <message>
        <source>元に戻せません: </source>
        <translation>Cannot undo: </translation>
    </message>
    <message>
        <source>元に戻せません</source>
        <translation>Cannot undo</translation>
    </message>
    <message>
        <source>コピーを削除できません</source>
        <translation>Cannot delete the copy</translation>
    </message>
    <message>
        <source>元の名前のファイルがあるため戻せません</source>
        <translation>Cannot rename it back: a file has the old name</translation>
    </message>
    <message>
        <source>名前を戻せません</source>
        <translation>Cannot rename it back</translation>
    </message>
    <message>
        <source>（ファイルの所有者は保てませんでした）</source>
        <translation> (the file&apos;s owner could not be kept)</translation>
    </message>
    <message>
        <source>（元のファイルを削除できませんでした: %1）</source>
        <translation> (the original could not be removed: %1)</translation>
    </message>
    <message>
        <source>「%1」の回転</source>
        <translation>the turn of %1</translation>
    </message>
    <message>
        <source>「%1」のごみ箱への移動</source>
        <translation>the move to the trash of %1</translation>
    </message>
    <message>
        <source>「%1」の名前の変更</source>
        <translation>the rename of %1</translation>
    </message>
    <message>
        <source>「%1」のコピー</source>
        <translation>the copy of %1</translation>
    </message>
    <message>
        <source>「%1」の移動</source>
        <translation>the move of %1</translation>
    </message>
    <message>
        <source>「%1」の EXIF の書き込み</source>
        <translation>the EXIF edit of %1</translation>
    </message>
    <message>
        <source>「%1」の評価・ラベル</source>
        <translation>the rating or label of %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 ほか %n 枚</source>
        <translation>
            <numerusform>%1 and %n more picture</numerusform>
            <numerusform>%1 and %n more pictures</numerusform>
        </translation>
    </message>
    <message>
        <source>「%1」のキャプション</source>
        <translation>the captions of %1</translation>
    </message>
</context>
<context>
    <name>tarvelo::TPictureOverlays</name>
    <message>
        <source>キーワード: %1</source>
        <translation>Keywords: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>tarvelo::TPicturePane</name>
    <message>
        <source>RAW を現像しています…</source>
        <translation>Developing the RAW file…</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>tarvelo::TThumbnailList</name>
    <message>
        <source>このフォルダには画像がありません</source>
        <translation>No pictures in this folder</translation>
    </message>
    <message>
        <source>読めません</source>
        <translation>Unreadable</translation>
    </message>
    <message>
        <source>キーワード: %1</source>
        <translation>Keywords: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>tarvelo::TWindowActions</name>
    <message>
        <source>次の写真</source>
        <translation>Next picture</translation>
    </message>
    <message>
        <source>前の写真</source>
        <translation>Previous picture</translation>
    </message>
    <message>
        <source>最初の写真</source>
        <translation>First picture</translation>
    </message>
    <message>
        <source>最後の写真</source>
        <translation>Last picture</translation>
    </message>
    <message>
        <source>拡大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>縮小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>ペインに合わせる（Auto）</source>
        <translation>Fit to the pane (Auto)</translation>
    </message>
    <message>
        <source>フォルダを読み直す</source>
        <translation>List the folder again</translation>
    </message>
    <message>
        <source>全画面表示</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>全画面表示を終える</source>
        <translation>Leave full screen</translation>
    </message>
    <message>
        <source>スライドショー</source>
        <translation>Slideshow</translation>
    </message>
    <message>
        <source>右に回転</source>
        <translation>Turn clockwise</translation>
    </message>
    <message>
        <source>左に回転</source>
        <translation>Turn counter-clockwise</translation>
    </message>
    <message>
        <source>ごみ箱に移す</source>
        <translation>Move to the trash</translation>
    </message>
    <message>
        <source>完全に削除…</source>
        <translation>Delete for good…</translation>
    </message>
    <message>
        <source>名前の変更…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>フォルダにコピー…</source>
        <translation>Copy to a folder…</translation>
    </message>
    <message>
        <source>フォルダに移動…</source>
        <translation>Move to a folder…</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>★</source>
        <translation>★</translation>
    </message>
    <message>
        <source>★★</source>
        <translation>★★</translation>
    </message>
    <message>
        <source>★★★</source>
        <translation>★★★</translation>
    </message>
    <message>
        <source>★★★★</source>
        <translation>★★★★</translation>
    </message>
    <message>
        <source>★★★★★</source>
        <translation>★★★★★</translation>
    </message>
    <message>
        <source>評価を外す</source>
        <translation>Take the rating away</translation>
    </message>
    <message>
        <source>不採用</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>ラベル: 赤</source>
        <translation>Label: red</translation>
    </message>
    <message>
        <source>ラベル: 黄</source>
        <translation>Label: yellow</translation>
    </message>
    <message>
        <source>ラベル: 緑</source>
        <translation>Label: green</translation>
    </message>
    <message>
        <source>ラベル: 青</source>
        <translation>Label: blue</translation>
    </message>
    <message>
        <source>ラベル: 紫</source>
        <translation>Label: purple</translation>
    </message>
    <message>
        <source>ラベルを外す</source>
        <translation>Take the label away</translation>
    </message>
    <message>
        <source>ポインタの位置で 100 %</source>
        <translation>100 % at the pointer</translation>
    </message>
    <message>
        <source>並べて比べる</source>
        <translation>Compare side by side</translation>
    </message>
    <message>
        <source>すべて選択</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>選択を解除</source>
        <translation>Clear the selection</translation>
    </message>
    <message>
        <source>メニューバー</source>
        <translation>Menu bar</translation>
    </message>
    <message>
        <source>キーの一覧</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>行をコピー</source>
        <translation>Copy the rows</translation>
    </message>
    <message>
        <source>合焦位置を表示</source>
        <translation>Focus points</translation>
    </message>
    <message>
        <source>撮影情報を表示</source>
        <translation>Shooting facts</translation>
    </message>
    <message>
        <source>ヒストグラムを表示</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>白飛び・黒つぶれを表示</source>
        <translation>Clipping</translation>
    </message>
    <message>
        <source>キャプションとキーワード…</source>
        <translation>Captions and keywords…</translation>
    </message>
    <message>
        <source>リストを検索…</source>
        <translation>Search the list…</translation>
    </message>
</context>
<context>
    <name>tarvelo::Trash</name>
    <message>
        <source>ごみ箱のフォルダを作れないため、そのままにしました: </source>
        <translation>Left where it is: the trash folder cannot be made: </translation>
    </message>
    <message>
        <source>ごみ箱に移せません: </source>
        <translation>Cannot move to the trash: </translation>
    </message>
    <message>
        <source>ごみ箱が見つからないため、そのままにしました</source>
        <translation>Left where it is: no trash was found</translation>
    </message>
    <message>
        <source>ごみ箱に元の場所を書けないため、そのままにしました: </source>
        <translation>Left where it is: the trash cannot record where it came from: </translation>
    </message>
</context>
</TS>
